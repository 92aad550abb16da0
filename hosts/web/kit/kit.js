// The kit's page: a person's files read by glowbug-make's own code (the kit's module,
// kit_main.cpp), the show played at once by the player's own module on the page's canvas,
// and the downloads NAME.COM and NAME.html made as glowbug-make makes them.
//
//   inputs     logo, scroller (drawn, or typed in a TheDraw font) and font (choose or drop),
//              credit lines, rows of scroller, and the choices of the show options
//              (--logo-at, --banner-at, --columns) as text for glowbug-make's parser; each
//              part read alone as glowbug-make reads it with the choices that concern it, its
//              message beside it (a choice's beside its part)
//   refused    while a part is refused the preview plays the last good show, and says so
//              and why there is no download
//   preview    the player page's module (carried in the page whole) with the show's data, on
//              the page's clock as the player page paces it; again after every change
//   downloads  offered only while the whole show is good, hidden while a part is read; the
//              logo template always
//   bounds     a file past the readers' bound refused by its size, unread; a part read
//              again only when it changed
//   status     window.glowbugKit and the root element's data-kit / data-state
// The preview's clock, waits, drawing, key filter and tap: the player page's show_run.js.
'use strict';
(() => {
  // The parts given as files; 'banner-font' is the typed scroller's TheDraw font.
  const Parts = ['logo', 'banner', 'font', 'banner-font'];
  // What the refused-part line calls each part.
  const PartWords = {logo: 'the logo', banner: 'the scroller', font: 'the font',
                     credits: 'the credit lines', rows: 'the rows of scroller',
                     columns: 'the width'};

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const again = document.getElementById('again');
  const rowsInput = document.getElementById('rows');
  const creditsInput = document.getElementById('credits');
  const standInsInput = document.getElementById('stand-ins');
  const nameInput = document.getElementById('name');
  const bannerTextInput = document.getElementById('banner-text');
  const bannerColourInput = document.getElementById('banner-colour');
  const previewNote = document.getElementById('preview-note');
  const nameMessage = document.getElementById('name-message');
  const words = ['title', 'description', 'card-image'].map((id) => document.getElementById(id));
  const cardMessage = document.getElementById('card-message');
  const showMessage = document.getElementById('show-message');
  // Each choice: its input, the part whose check takes it.
  const Choices = {'logo-at': 'logo', 'banner-at': 'banner', columns: 'columns'};
  const choice = (name) => document.getElementById(name).value.trim();
  const comButton = document.getElementById('com');
  const pageButton = document.getElementById('page');

  const status = {
    kit: 'loading',  // ready, good (the show is good), bad
    state: 'loading',  // the preview's run: running, ended, stopped, failed
    exitCode: null,
    fault: '',
    plays: 0,  // runs started
    changedAt: 0,  // performance.now() as the last change was read
    playingAt: 0,  // performance.now() as that show's first picture was drawn
    made: {},  // the last download of each kind: [milliseconds to make it, bytes]
    messages: {},
  };
  window.glowbugKit = status;

  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const meta = (name) => fromBase64(document.querySelector(`meta[name="${name}"]`).content);
  // The player page as it was built; its first script is its module, its second show_run.js.
  const playerPage = document.getElementById('player').textContent.replaceAll('<\\/script', '<' + '/script');
  const playerScripts = [];
  for (let end = 0; playerScripts.length < 2;) {
    const start = playerPage.indexOf('<script>', end) + '<script>'.length;
    end = playerPage.indexOf('<' + '/script>', start);
    playerScripts.push(playerPage.slice(start, end));
  }
  const [playerModule, showRun] = playerScripts;
  const runScript = (text) => {
    const script = document.createElement('script');
    script.textContent = text;
    document.head.append(script);
  };
  runScript(showRun);

  // --- the kit's module ---
  let kit = null;
  const encoder = new TextEncoder();

  function putFile(parts, name, bytes) {
    const at = kit._kit_alloc(bytes.length);
    kit.HEAPU8.set(bytes, at);
    kit.ccall('kit_put_file', null, ['number', 'string', 'number', 'number'],
              [parts, name, at, bytes.length]);
    kit._kit_free(at);
    return true;
  }

  function result(size) {
    return size < 0 ? null : kit.HEAPU8.slice(kit._kit_result(), kit._kit_result() + size);
  }

  // --- what the person gave ---
  // {name, bytes, version}; {name, size, version} for a file too large to read; or
  // {name, refused: message, version} for one whose reading failed
  const given = {logo: null, banner: null, font: null, 'banner-font': null};
  let versions = 0;
  const latest = {};  // part: the version of the file last chosen for it
  // Each part's last reading alone: the part is read again only when it changed.
  const checked = {};  // part: {key, good, text}
  let written = [];  // the names in the module's input folder

  // The name each part is read under: the file's own, unless another part has that name
  // with other bytes (then in a folder named for the part).
  function names() {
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
    if (creditsInput.value !== '') out.credits = taken.has('credits.txt') ? 'credits/credits.txt' : 'credits.txt';
    return out;
  }

  function setMessage(element, text, kind) {
    element.textContent = text;
    element.className = 'message' + (text ? ' ' + kind : '');
  }

  // Whatever the module throws (memory it cannot have, a fault) is the show's message, not an
  // uncaught error with the last show's downloads still offered.
  function update() {
    if (kit === null) return;
    try {
      read();
    } catch (error) {
      comButton.hidden = pageButton.hidden = true;
      status.kit = 'bad';
      root.dataset.kit = status.kit;
      status.messages.show = `the show cannot be read: ${error.message || error}`;
      setMessage(showMessage, status.messages.show, 'error');
    }
  }

  function read() {
    status.changedAt = performance.now();
    for (const name of written) kit.ccall('kit_remove_file', null, ['string'], [name]);
    const n = names();
    written = [];
    for (const part of Parts) {
      if (n[part] === '') continue;
      if (given[part].bytes !== undefined) putFile(0, n[part], given[part].bytes);
      else if (given[part].size !== undefined)
        kit.ccall('kit_put_size', null, ['string', 'number'], [n[part], given[part].size]);
      else continue;
      written.push(n[part]);
    }
    if (n.credits !== '') {
      putFile(0, n.credits, encoder.encode(creditsInput.value));
      written.push(n.credits);
    }
    const rows = Number(rowsInput.value);
    const types = ['string', 'string', 'string', 'string', 'number', 'string', 'string', 'string',
                   'number'];
    const standIns = standInsInput.checked ? 1 : 0;
    // The choices for a part's check: its own, and --columns for the drawings.
    const choicesOf = (part) => Object.keys(Choices).map((name) =>
      (Choices[name] === part || (name === 'columns' && (part === 'logo' || part === 'banner'))
        ? choice(name) : ''));
    // The typed scroller: read with the banner, and with the whole show.
    const typedText = bannerTextInput.value;
    const typed = (on) => kit.ccall('kit_typed_banner', null, ['string', 'string', 'number'],
                                    on ? [typedText, n['banner-font'], Number(bannerColourInput.value)]
                                       : ['', '', -1]);
    let partsGood = true;
    const refused = [];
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
                   part === 'credits' ? creditsInput.value + '\n' + standIns : '',
                   part === 'banner' ? [rows, typedText, n['banner-font'], version(fontFile),
                                        bannerColourInput.value].join('\n') : '',
                   ...chosen].join('\n');
      if (!checked[part] || checked[part].key !== key) {
        let good = true, text = '';
        if (unreadable !== undefined) {
          good = false;
          text = unreadable.refused;
        } else if (asked) {
          typed(withTyped);
          good = kit.ccall('kit_check', 'number', types,
                           [...only, part === 'banner' ? rows : 0, ...chosen, standIns]) === 1;
          text = kit.UTF8ToString(kit._kit_message());
        }
        checked[part] = {key, good, text};
      }
      const {good, text} = checked[part];
      status.messages[part] = text;
      setMessage(document.getElementById(part + '-message'), text, good ? 'note' : 'error');
      partsGood = partsGood && good;
      if (!good) refused.push(PartWords[part]);
    }
    const anyRefused = Parts.some((part) => given[part] !== null && given[part].refused !== undefined);
    typed(true);
    const good = !anyRefused &&
        kit.ccall('kit_make', 'number', types,
                  [n.logo, n.banner, n.font, n.credits, rows, ...Object.keys(Choices).map(choice),
                   standIns]) === 1;
    const text = anyRefused ? '' : kit.UTF8ToString(kit._kit_message());
    status.messages.show = text;
    // A fault of the whole show that no part shows alone (the built-in banner with other rows
    // is good; a banner too long for the rows chosen is the banner's), and the notes no part
    // says already: each line once on the page.
    const own = !good && partsGood;
    const besideParts = new Set(['logo', 'banner', 'font', 'credits', 'columns']
      .flatMap((part) => status.messages[part].split('\n')));
    const unsaid = text.split('\n').filter((line) => !besideParts.has(line)).join('\n');
    setMessage(showMessage, own ? text : good ? unsaid : '', good ? 'note' : 'error');
    if (own) setMessage(document.getElementById('rows-message'), text, 'error');
    else setMessage(document.getElementById('rows-message'), '', 'note');
    if (own) refused.push(PartWords.rows);
    // The preview keeps the last good show; say so, and why nothing can be downloaded.
    const one = refused.length === 1;
    const why = refused.length === 0 ? '' :
        'The preview still plays the last good show, and there is no download, because ' +
        (one ? 'a part is' : 'parts are') + ' refused: ' + refused.join(', ') +
        (one ? ' (its message says why).' : ' (their messages say why).');
    status.messages.preview = why;
    setMessage(previewNote, why, 'error');
    status.kit = good ? 'good' : 'bad';
    root.dataset.kit = status.kit;
    showDownloads();
    if (good) play(result(kit._kit_show_data()));
  }

  // The downloads' name as the person typed it (MYSHOW when empty), said before the download
  // with the names it gives; a name DOS cannot run is refused as glowbug-make refuses it,
  // with one that would do, and the .COM not offered.
  function fileName() {
    const name = nameInput.value.trim();
    return name === '' ? 'MYSHOW' : name;
  }

  function nameGood() {
    if (kit === null) return false;
    const name = fileName();
    const good = kit.ccall('kit_dos_name', 'number', ['string'], [name]) === 1;
    status.messages.name = good
        ? 'The downloads: ' + name.toUpperCase() + '.COM and ' + name.toLowerCase() + '.html'
        : "'" + name + ".COM' is not a name DOS runs: " + kit.UTF8ToString(kit._kit_message());
    setMessage(nameMessage, status.messages.name, good ? 'note' : 'error');
    return good;
  }

  function showDownloads() {
    const name = nameGood();
    comButton.hidden = status.kit !== 'good' || !name;
    pageButton.hidden = status.kit !== 'good';
  }
  nameInput.addEventListener('input', showDownloads);

  function download(kind) {
    if (status.kit !== 'good') return;
    const started = performance.now();
    if (kind === 'com' && !nameGood()) return;
    setMessage(cardMessage, '', 'note');
    const bytes = result(kind === 'com' ? kit._kit_com()
                                        : kit.ccall('kit_page', 'number', ['string', 'string', 'string'],
                                                    words.map((input) => input.value.trim())));
    if (bytes === null) {
      setMessage(kind === 'page' && words[2].value.trim() !== '' ? cardMessage : showMessage,
                 kit.UTF8ToString(kit._kit_message()), 'error');
      return;
    }
    status.made[kind] = [performance.now() - started, bytes.length];
    const name = kind === 'com' ? fileName().toUpperCase() + '.COM' : fileName().toLowerCase() + '.html';
    const type = kind === 'com' ? 'application/octet-stream' : 'text/html';
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  comButton.addEventListener('click', () => download('com'));
  pageButton.addEventListener('click', () => download('page'));

  // The logo template, whatever the show: the kit's module makes it.
  function downloadTemplate(ansi) {
    if (kit === null) return;
    const bytes = result(kit._kit_template(ansi ? 1 : 0));
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = ansi ? 'logo-template.ans' : 'logo-template.xb';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  document.getElementById('template-xb').addEventListener('click', () => downloadTemplate(false));
  document.getElementById('template-ans').addEventListener('click', () => downloadTemplate(true));

  // No download is offered while a part is being read: it would be the show before it.
  function reading() {
    comButton.hidden = pageButton.hidden = true;
    status.kit = 'reading';
    root.dataset.kit = status.kit;
  }

  function takeFile(part, file) {
    if (!file || kit === null) return;
    reading();
    const version = ++versions;
    latest[part] = version;
    // The size first: a file past every part's bound is never read (gigabytes could not be
    // held); the reader refuses it by its size alone, as glowbug-make does.
    if (file.size > kit._kit_most_file_bytes()) {
      given[part] = {name: file.name, size: file.size, version};
      update();
      return;
    }
    file.arrayBuffer().then((buffer) => {
      if (latest[part] !== version) return;  // another file was chosen meanwhile
      given[part] = {name: file.name, bytes: new Uint8Array(buffer), version};
      update();
    }).catch((error) => {
      if (latest[part] !== version) return;
      given[part] = {name: file.name, refused: `${file.name}: cannot be read: ${error.message || error}`,
                     version};
      update();
    });
  }

  for (const part of Parts) {
    const input = document.getElementById(part);
    input.addEventListener('change', () => takeFile(part, input.files[0]));
  }
  // A file dropped on a part's box goes to the box's input that takes its ending (the
  // scroller's box holds the drawing's and the TheDraw font's), else to its first.
  for (const box of document.querySelectorAll('.part')) {
    const inputs = [...box.querySelectorAll('input[type=file]')];
    if (inputs.length === 0) continue;
    const inputFor = (file) => inputs.find((input) => input.accept.split(',').some(
        (ending) => file.name.toLowerCase().endsWith(ending))) || inputs[0];
    box.addEventListener('dragover', (event) => {
      event.preventDefault();
      box.classList.add('dropping');
    });
    box.addEventListener('dragleave', () => box.classList.remove('dropping'));
    box.addEventListener('drop', (event) => {
      event.preventDefault();
      box.classList.remove('dropping');
      const file = event.dataTransfer.files[0];
      if (file) takeFile(inputFor(file).id, file);
    });
  }
  for (const button of document.querySelectorAll('button.clear')) {
    button.addEventListener('click', () => {
      const part = button.dataset.for;
      given[part] = null;
      document.getElementById(part).value = '';
      update();
    });
  }
  let creditsTimer = 0;
  creditsInput.addEventListener('input', () => {
    clearTimeout(creditsTimer);
    creditsTimer = setTimeout(update, 150);
  });
  rowsInput.addEventListener('change', update);
  let bannerTextTimer = 0;
  bannerTextInput.addEventListener('input', () => {
    clearTimeout(bannerTextTimer);
    bannerTextTimer = setTimeout(update, 150);
  });
  bannerColourInput.addEventListener('change', update);
  let choiceTimer = 0;
  for (const name of Object.keys(Choices)) {
    const input = document.getElementById(name);
    input.addEventListener('input', () => {
      clearTimeout(choiceTimer);
      choiceTimer = setTimeout(update, 300);
    });
    input.addEventListener('change', () => {
      clearTimeout(choiceTimer);
      update();
    });
  }
  standInsInput.addEventListener('change', update);

  // --- the preview: the player's module on the page's clock, as the player page runs it ---
  let run = null;  // the current run

  function setState(state) {
    status.state = state;
    root.dataset.state = state;
  }

  function play(showData) {
    let drawn = false;
    const r = ShowRun.start(context, () => {
      if (!drawn) status.playingAt = performance.now();
      drawn = true;
    });
    run = r;
    // A run replaced by a newer one waits for ever: its instance is dropped.
    const alive = () => run === r;
    status.plays += 1;
    setState('loading');
    const page = {
      showData,
      screenChanged: () => alive() && ShowRun.requestDraw(),
      waitForClock: (us, now) => (alive() ? ShowRun.waitForClock(us, now) : new Promise(() => {})),
      frame() {},
      started() {
        if (!alive()) return;
        ShowRun.startClock();
        setState('running');
      },
      ended(code, stopped, fault) {
        if (!alive()) return;
        status.exitCode = code;
        status.fault = fault;
        root.dataset.exitCode = String(code);
        setState(fault ? 'failed' : stopped ? 'stopped' : 'ended');
        ShowRun.requestDraw();
      },
    };
    const instance = {arguments: ShowRun.args, glowbugPage: page};
    instance.onRuntimeInitialized = () => {
      r.machine = instance;
    };
    window.Glowbug(instance).catch((error) => {
      if (!alive()) return;
      status.fault = String(error);
      setState('failed');
    });
  }

  const playing = () => status.state === 'loading' || status.state === 'running';
  const ownedByBrowser = (event) => ShowRun.browserKeeps(event) || event.code === 'Tab';
  // Keys reach the show while its picture has the focus; Tab still moves on.
  canvas.addEventListener('keydown', (event) => {
    if (!playing()) return;
    if (!ownedByBrowser(event)) event.preventDefault();
    ShowRun.key(event.code, true, event.repeat);
  });
  canvas.addEventListener('keyup', (event) => {
    if (!playing()) return;
    if (!ownedByBrowser(event)) event.preventDefault();
    ShowRun.key(event.code, false, false);
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());
  ShowRun.tapIsSpace(canvas, ShowRun.key);
  again.addEventListener('click', update);

  // --- start: the player's module, then the kit's with the program's parts ---
  runScript(playerModule);
  const kitInstance = {};
  kitInstance.onRuntimeInitialized = () => {
    kit = kitInstance;
    const good = putFile(1, 'GLOWUNP.COM', meta('glowbug-image')) &&
        putFile(1, 'GLOWUNP.places', meta('glowbug-places')) &&
        putFile(1, 'UNPACKER.BIN', meta('glowbug-unpacker')) &&
        putFile(1, 'glowbug.html', encoder.encode(playerPage));
    status.kit = good ? 'ready' : 'bad';
    update();
  };
  GlowbugKit(kitInstance);
})();
