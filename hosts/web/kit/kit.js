// The kit's page: a person's files read by glowbug-make's own code (the kit's module,
// kit_main.cpp), the show played at once by the player's own module on the page's canvas,
// and the downloads NAME.COM and NAME.html made as glowbug-make makes them.
//
//   inputs     logo, banner and title set (choose or drop), credit lines, band rows; each
//              read alone as glowbug-make reads it, its message beside it
//   preview    the player page's module (carried in the page whole) with the show's data, on
//              the page's clock as the player page paces it; again after every change
//   downloads  offered only while the whole show is good
//   status     window.glowbugKit and the root element's data-kit / data-state
// The preview's clock, waits, drawing, key filter and tap: the player page's show_run.js.
'use strict';
(() => {
  const Parts = ['logo', 'banner', 'font'];

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const again = document.getElementById('again');
  const rowsInput = document.getElementById('rows');
  const creditsInput = document.getElementById('credits');
  const standInsInput = document.getElementById('stand-ins');
  const nameInput = document.getElementById('name');
  const nameMessage = document.getElementById('name-message');
  const words = ['title', 'description', 'card-image'].map((id) => document.getElementById(id));
  const cardMessage = document.getElementById('card-message');
  const showMessage = document.getElementById('show-message');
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
  const given = {logo: null, banner: null, font: null};  // {name, bytes}
  let written = [];  // the names in the module's input folder

  // The name each part is read under: the file's own, unless another part has that name
  // with other bytes (then in a folder named for the part).
  function names() {
    const taken = new Map();
    const out = {logo: '', banner: '', font: '', credits: ''};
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

  function update() {
    if (kit === null) return;
    status.changedAt = performance.now();
    for (const name of written) kit.ccall('kit_remove_file', null, ['string'], [name]);
    const n = names();
    written = [];
    for (const part of Parts) {
      if (n[part] === '') continue;
      putFile(0, n[part], given[part].bytes);
      written.push(n[part]);
    }
    if (n.credits !== '') {
      putFile(0, n.credits, encoder.encode(creditsInput.value));
      written.push(n.credits);
    }
    const rows = Number(rowsInput.value);
    const standIns = standInsInput.checked ? 1 : 0;
    let partsGood = true;
    for (const part of [...Parts, 'credits']) {
      const only = ['logo', 'banner', 'font', 'credits'].map((p) => (p === part ? n[p] : ''));
      const good = n[part] === '' ||
          kit.ccall('kit_check', 'number',
                    ['string', 'string', 'string', 'string', 'number', 'number'],
                    [...only, part === 'banner' ? rows : 0, standIns]) === 1;
      const text = n[part] === '' ? '' : kit.UTF8ToString(kit._kit_message());
      status.messages[part] = text;
      setMessage(document.getElementById(part + '-message'), text, good ? 'note' : 'error');
      partsGood = partsGood && good;
    }
    const good = kit.ccall('kit_make', 'number',
                           ['string', 'string', 'string', 'string', 'number', 'number'],
                           [n.logo, n.banner, n.font, n.credits, rows, standIns]) === 1;
    const text = kit.UTF8ToString(kit._kit_message());
    status.messages.show = text;
    // A fault of the whole show that no part shows alone (the built-in banner with other rows
    // is good; a banner too long for the rows chosen is the banner's).
    const own = !good && partsGood;
    setMessage(showMessage, own || good ? text : '', good ? 'note' : 'error');
    if (own) setMessage(document.getElementById('rows-message'), text, 'error');
    else setMessage(document.getElementById('rows-message'), '', 'note');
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

  function takeFile(part, file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      given[part] = {name: file.name, bytes: new Uint8Array(buffer)};
      update();
    });
  }

  for (const part of Parts) {
    const input = document.getElementById(part);
    input.addEventListener('change', () => takeFile(part, input.files[0]));
    const box = input.closest('.part');
    box.addEventListener('dragover', (event) => {
      event.preventDefault();
      box.classList.add('dropping');
    });
    box.addEventListener('dragleave', () => box.classList.remove('dropping'));
    box.addEventListener('drop', (event) => {
      event.preventDefault();
      box.classList.remove('dropping');
      takeFile(part, event.dataTransfer.files[0]);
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
