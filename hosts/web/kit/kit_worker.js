// The kit's reader: the kit's module (kit_main.cpp, glowbug-make's own reading and making) in
// a Web Worker of the kit's page, so that reading a part of up to 4 MiB never holds the page's
// thread (its preview, its inputs) for a moment. It follows the module's script in one Blob.
// The page (kit.js) sends these, each answered in order:
//   start      {wasm, image, places, unpacker, player}: the module's gzipped wasm and the
//              program's parts (base64; the player page as text) -> {mostFileBytes}
//   file       {part, file}: a part's file, {name, version, bytes | size | refused}, or null
//              for none; no answer
//   read       {form}: each part checked alone, again only when what it depends on changed,
//              and the whole show -> {checked, good, text, showData, look, reads}
//   com, page  {words} -> {bytes} or {message}
//   template   {ansi} -> {bytes}
//   dos-name   {name} -> {good, message}
// Every answer carries the message's id; one that throws is answered {id, fault}.
(() => {
  'use strict';
  // The parts given as files; 'banner-font' is the typed scroller's TheDraw font.
  const Parts = ['logo', 'banner', 'font', 'banner-font'];
  // Each choice of the form: the part whose check takes it. --columns is the drawings' too.
  const Choices = {'logo-at': 'logo', 'banner-at': 'banner', columns: 'columns'};
  // The look's choices, as the drawings they concern: bit 7 both, letter spacing the logo's.
  const Looks = {bit7: ['logo', 'banner'], cells: ['logo']};

  let kit = null;
  const encoder = new TextEncoder();
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const given = {logo: null, banner: null, font: null, 'banner-font': null};
  // Each part's last check alone: {key, good, text}.
  const checked = {};
  // The module's input folder: each name and what was put there (a file of `given`, or the
  // credits' text), so that only a changed file is put again (and read again).
  const written = new Map();

  function putFile(parts, name, bytes) {
    const at = kit._kit_alloc(bytes.length);
    kit.HEAPU8.set(bytes, at);
    kit.ccall('kit_put_file', null, ['number', 'string', 'number', 'number'],
              [parts, name, at, bytes.length]);
    kit._kit_free(at);
  }

  function result(size) {
    return size < 0 ? null : kit.HEAPU8.slice(kit._kit_result(), kit._kit_result() + size);
  }

  // The name each part is read under: the file's own, unless another part has that name with
  // other bytes (then in a folder named for the part).
  function names(credits) {
    const taken = new Map();
    const out = {logo: '', banner: '', font: '', 'banner-font': '', credits: ''};
    for (const part of Parts) {
      const file = given[part];
      if (file === null) continue;
      let name = file.name;
      const other = taken.get(name);
      if (other !== undefined && other !== file) name = part + '/' + name;
      taken.set(name, file);
      out[part] = name;
    }
    if (credits !== '') out.credits = taken.has('credits.txt') ? 'credits/credits.txt' : 'credits.txt';
    return out;
  }

  // The folder as the names say: what changed put, what went removed.
  function writeFolder(n, credits) {
    const wanted = new Map();
    for (const part of Parts) {
      const file = given[part];
      if (n[part] !== '' && file.refused === undefined) wanted.set(n[part], file);
    }
    if (n.credits !== '') wanted.set(n.credits, credits);
    for (const name of written.keys()) {
      if (!wanted.has(name)) {
        kit.ccall('kit_remove_file', null, ['string'], [name]);
        written.delete(name);
      }
    }
    for (const [name, source] of wanted) {
      if (written.get(name) === source) continue;
      if (typeof source === 'string') putFile(0, name, encoder.encode(source));
      else if (source.bytes !== undefined) putFile(0, name, source.bytes);
      else kit.ccall('kit_put_size', null, ['string', 'number'], [name, source.size]);
      written.set(name, source);
    }
  }

  const Types = ['string', 'string', 'string', 'string', 'number', 'string', 'string', 'string',
                 'string', 'string', 'number'];

  function read(form) {
    const n = names(form.credits);
    writeFolder(n, form.credits);
    const rows = form.rows;
    const standIns = form.standIns ? 1 : 0;
    const choice = (name) => form.choices[name];
    // The choices for a part's check: its own, --columns for the drawings, the look for the
    // drawings it concerns.
    const choicesOf = (part) => [
      ...Object.keys(Choices).map((name) =>
        (Choices[name] === part || (name === 'columns' && (part === 'logo' || part === 'banner'))
          ? choice(name) : '')),
      ...Object.keys(Looks).map((name) => (Looks[name].includes(part) ? form[name] : ''))];
    // The typed scroller: read with the banner, and with the whole show.
    const typedText = form.typedText;
    const typed = (on) => kit.ccall('kit_typed_banner', null, ['string', 'string', 'number'],
                                    on ? [typedText, n['banner-font'], form.bannerColour]
                                       : ['', '', -1]);
    const out = {checked: {}, reads: {}};
    for (const part of ['logo', 'banner', 'font', 'credits', 'columns']) {
      const file = given[part] || null;
      const fontFile = part === 'banner' ? given['banner-font'] : null;
      const unreadable = [file, fontFile].find((f) => f !== null && f.refused !== undefined);
      const only = ['logo', 'banner', 'font', 'credits'].map((p) => (p === part ? n[p] || '' : ''));
      const chosen = choicesOf(part);
      const withTyped = part === 'banner' && (typedText !== '' || n['banner-font'] !== '');
      // A choice alone is read too: --logo-at, --banner-at and the rows choose in the built-in
      // drawings.
      const asked = (n[part] || '') !== '' || withTyped || (part === 'banner' && rows !== 3) ||
          Object.keys(Choices).some((name) => Choices[name] === part && choice(name) !== '');
      // What the reading depends on: the files' names and versions (the credits' text), the
      // banner's rows and typed text, the choices.
      const version = (f) => (f === null ? '' : f.version);
      const key = [n[part] || '', version(file),
                   part === 'credits' ? form.credits + '\n' + standIns : '',
                   part === 'banner' ? [rows, typedText, n['banner-font'], version(fontFile),
                                        form.bannerColour].join('\n') : '',
                   ...chosen].join('\n');
      if (!checked[part] || checked[part].key !== key) {
        let good = true, text = '';
        if (unreadable !== undefined) {
          good = false;
          text = unreadable.refused;
        } else if (asked) {
          typed(withTyped);
          good = kit.ccall('kit_check', 'number', Types,
                           [...only, part === 'banner' ? rows : 0, ...chosen, standIns]) === 1;
          text = kit.UTF8ToString(kit._kit_message());
        }
        checked[part] = {key, good, text};
      }
      out.checked[part] = {good: checked[part].good, text: checked[part].text};
    }
    out.anyRefused = Parts.some((part) => given[part] !== null && given[part].refused !== undefined);
    typed(true);
    out.good = !out.anyRefused &&
        kit.ccall('kit_make', 'number', Types,
                  [n.logo, n.banner, n.font, n.credits, rows, ...Object.keys(Choices).map(choice),
                   form.bit7, form.cells, standIns]) === 1;
    out.text = out.anyRefused ? '' : kit.UTF8ToString(kit._kit_message());
    out.look = out.good ? kit._kit_look() : -1;
    if (out.good) out.showData = result(kit._kit_show_data());
    for (const part of Parts)
      if (n[part] !== '') out.reads[part] = kit.ccall('kit_reads', 'number', ['string'], [n[part]]);
    return out;
  }

  function made(size) {
    const bytes = result(size);
    return bytes === null ? {message: kit.UTF8ToString(kit._kit_message())} : {bytes};
  }

  const answers = {
    read: (m) => read(m.form),
    file(m) {
      given[m.part] = m.file;
      return null;
    },
    com: () => made(kit._kit_com()),
    page: (m) => made(kit.ccall('kit_page', 'number', ['string', 'string', 'string'], m.words)),
    template: (m) => made(kit._kit_template(m.ansi ? 1 : 0)),
    'dos-name': (m) => {
      const good = kit.ccall('kit_dos_name', 'number', ['string'], [m.name]) === 1;
      return {good, message: good ? '' : kit.UTF8ToString(kit._kit_message())};
    },
  };

  function start(m) {
    const instance = {glowbugKitWasm: m.wasm};
    instance.onRuntimeInitialized = () => {
      kit = instance;
      putFile(1, 'GLOWUNP.COM', fromBase64(m.image));
      putFile(1, 'GLOWUNP.places', fromBase64(m.places));
      putFile(1, 'UNPACKER.BIN', fromBase64(m.unpacker));
      putFile(1, 'glowbug.html', encoder.encode(m.player));
      postMessage({id: m.id, mostFileBytes: kit._kit_most_file_bytes()});
    };
    GlowbugKit(instance).catch((error) => postMessage({id: m.id, fault: `${error.message || error}`}));
  }

  // Whatever the module throws (memory it cannot have, a fault) is the answer's fault, for the
  // page to say, not an uncaught error.
  self.onmessage = ({data: m}) => {
    if (m.type === 'start') return start(m);
    try {
      const answer = answers[m.type](m);
      if (answer === null) return;
      const moved = [answer.bytes, answer.showData].filter((b) => b !== undefined).map((b) => b.buffer);
      postMessage({id: m.id, ...answer}, moved);
    } catch (error) {
      postMessage({id: m.id, fault: `${error.message || error}`});
    }
  };
})();
