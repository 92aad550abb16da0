// The kit's page: a person's files read by glowbug-make's own code (the kit's module,
// kit_main.cpp, run by kit_worker.js in a Web Worker: the page's thread never waits for a
// reading), the show played at once by the player's own module on the page's canvas, and the
// downloads NAME.COM and NAME.html made as glowbug-make makes them.
//
//   inputs     logo, scroller (drawn, or typed in a TheDraw font) and font (choose or drop),
//              credit lines, rows of scroller, the choices of the show options (--logo-at,
//              --banner-at, --columns) as text for glowbug-make's parser, and the look
//              (--ice or --blink, --cells); each part read alone as glowbug-make reads it with
//              the choices that concern it, its message beside it (a choice's beside its part)
//   refused    while a part is refused the preview plays the last good show, and says so
//              and why there is no download
//   preview    the player page's module (carried in the page whole) with the show's data, on
//              the page's clock as the player page paces it; again after every change
//   downloads  offered only while the whole show is good, hidden while a part's file is read
//              (the page says so); one asked for while a change is read follows that change;
//              the logo template always
//   bounds     a file past the readers' bound refused by its size, unread; a part's file read
//              once, again only when it changed (the reader keeps what it read)
//   status     window.glowbugKit and the root element's data-kit / data-state
// The preview's clock, waits, drawing, key filter and tap: the player page's show_run.js.
'use strict';
(() => {
  // The parts given as files; 'banner-font' is the typed scroller's TheDraw font.
  const Parts = ['logo', 'banner', 'font', 'banner-font'];
  // The parts each with a message beside it.
  const Checked = ['logo', 'banner', 'font', 'credits', 'columns'];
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
  const readingNote = document.getElementById('reading');
  // The choices typed as the options take them, and the look's, chosen.
  const Choices = ['logo-at', 'banner-at', 'columns'];
  const choice = (name) => document.getElementById(name).value.trim();
  const backgroundsInput = document.getElementById('backgrounds');
  const cellsInput = document.getElementById('cells');
  const lookMessage = document.getElementById('look-message');
  const comButton = document.getElementById('com');
  const pageButton = document.getElementById('page');

  const status = {
    kit: 'loading',  // reading (a change), good (the show is good), bad
    state: 'loading',  // the preview's run: running, ended, stopped, failed
    exitCode: null,
    fault: '',
    plays: 0,  // runs started
    readSince: 0,  // performance.now() as the reader was asked to read the last change
    changedAt: 0,  // performance.now() as the last change was read
    playingAt: 0,  // performance.now() as that show's first picture was drawn
    made: {},  // the last download of each kind: [milliseconds to make it, bytes]
    messages: {},
    judged: null,  // the name's input as it was when the name's message was made
    asked: 0,  // messages sent to the reader
    reads: {},  // part: how many times its file (under its present name) has been read
  };
  window.glowbugKit = status;

  const meta = (name) => document.querySelector(`meta[name="${name}"]`).content;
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

  // --- the reader: the kit's module in a worker, the messages in order ---
  let reader = null;
  let mostFileBytes = 0;
  const waiting = new Map();  // message id: what to do with its answer
  let asked = 0;

  function ask(message, then, moved = []) {
    const id = ++asked;
    status.asked = asked;
    if (then) waiting.set(id, then);
    reader.postMessage({id, ...message}, moved);
  }

  function setMessage(element, text, kind) {
    element.textContent = text;
    element.className = 'message' + (text ? ' ' + kind : '');
  }

  // The reader's own failure (it could not start, or a reading threw): the show's message,
  // not an uncaught error with the last show's downloads still offered.
  function readerFault(text) {
    lastGood = false;
    downloadAfter = null;
    comButton.hidden = pageButton.hidden = true;
    status.kit = 'bad';
    root.dataset.kit = status.kit;
    status.messages.show = `the show cannot be read: ${text}`;
    setMessage(showMessage, status.messages.show, 'error');
  }

  // --- what the person gave ---
  // Each file part's latest version; the parts whose file is still on its way from the
  // browser (its arrayBuffer), and the names of those the page is reading (still unsaid).
  let versions = 0;
  const latest = {};
  const loading = new Set();
  const unread = new Map();  // part: its file's name
  // One reading at a time: a change made meanwhile is read once it is answered (only the
  // latest answer is shown), and a download asked for meanwhile waits for it.
  let inFlight = 0;  // the id of the reading asked for, 0: none
  let lastGood = false;  // the last show read was good
  let changedMeanwhile = false;
  let downloadAfter = null;

  function form() {
    return {
      credits: creditsInput.value,
      standIns: standInsInput.checked,
      rows: Number(rowsInput.value),
      typedText: bannerTextInput.value,
      bannerColour: Number(bannerColourInput.value),
      choices: Object.fromEntries(Choices.map((name) => [name, choice(name)])),
      bit7: backgroundsInput.value,
      cells: cellsInput.value,
    };
  }

  function sayReading() {
    const files = [...unread.values()];
    const text = files.length === 0 ? '' : 'Reading ' + files.join(' and ') + '\u2026';
    readingNote.textContent = text;
    readingNote.hidden = text === '';
    status.messages.reading = text;
  }

  function update() {
    if (reader === null || mostFileBytes === 0) return;
    status.kit = 'reading';
    root.dataset.kit = status.kit;
    // A file on its way is read with everything else once it is here.
    if (loading.size !== 0) return;
    if (inFlight !== 0) {
      changedMeanwhile = true;
      return;
    }
    changedMeanwhile = false;
    const readFiles = new Set(unread.keys());
    status.readSince = performance.now();
    ask({type: 'read', form: form()}, (answer) => {
      inFlight = 0;
      if (changedMeanwhile || loading.size !== 0) return update();
      for (const part of readFiles) unread.delete(part);
      sayReading();
      if (answer.fault !== undefined) return readerFault(answer.fault);
      show(answer);
    });
    inFlight = asked;
  }

  function show(answer) {
    status.changedAt = performance.now();
    status.reads = answer.reads;
    let partsGood = true;
    const refused = [];
    for (const part of Checked) {
      const {good, text} = answer.checked[part];
      status.messages[part] = text;
      setMessage(document.getElementById(part + '-message'), text, good ? 'note' : 'error');
      partsGood = partsGood && good;
      if (!good) refused.push(PartWords[part]);
    }
    const {good, text} = answer;
    status.messages.show = text;
    // A fault of the whole show that no part shows alone (the built-in banner with other rows
    // is good; a banner too long for the rows chosen is the banner's), and the notes no part
    // says already: each line once on the page.
    const own = !good && partsGood;
    const besideParts = new Set(Checked.flatMap((part) => status.messages[part].split('\n')));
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
    sayLook(answer.look);
    status.kit = good ? 'good' : 'bad';
    root.dataset.kit = status.kit;
    lastGood = good;
    showDownloads();
    if (good) play(answer.showData);
    const kind = downloadAfter;
    downloadAfter = null;
    if (kind !== null && good) download(kind);
  }

  // What the show does with attribute bit 7 and its letters' width, in the person's words: a
  // choice left to the drawings says what they asked.
  function sayLook(look) {
    let text = '';
    if (look >= 0) {
      const ice = (look & 0x02) !== 0, eight = (look & 0x04) !== 0;
      const asDrawn = [backgroundsInput.value === '' ? (ice ? 'bright backgrounds' : 'blinking') : '',
                       cellsInput.value === '' ? (eight ? '8-dot letters' : '9-dot letters') : '']
          .filter((said) => said !== '');
      if (asDrawn.length !== 0) text = 'As drawn: ' + asDrawn.join(', ') + '.';
    }
    status.messages.look = text;
    setMessage(lookMessage, text, 'note');
  }

  // The downloads' name as the person typed it (MYSHOW when empty), said before the download
  // with the names it gives; a name DOS cannot run is refused as glowbug-make refuses it,
  // with one that would do, and the .COM not offered.
  function fileName() {
    const name = nameInput.value.trim();
    return name === '' ? 'MYSHOW' : name;
  }

  let nameVerdict = {name: null, good: false};

  function judgeName() {
    if (reader === null) return;
    const name = fileName();
    const typed = nameInput.value;
    ask({type: 'dos-name', name}, (answer) => {
      if (typed !== nameInput.value) return;  // typed on meanwhile: its own answer follows
      nameVerdict = {name, good: answer.good};
      status.messages.name = answer.good
          ? 'The downloads: ' + name.toUpperCase() + '.COM and ' + name.toLowerCase() + '.html'
          : "'" + name + ".COM' is not a name DOS runs: " + answer.message;
      status.judged = typed;
      setMessage(nameMessage, status.messages.name, answer.good ? 'note' : 'error');
      showDownloads();
    });
  }

  // While a change is read the downloads stay as they were (one asked for waits for it),
  // unless a file is read: then they go.
  function showDownloads() {
    const offered = lastGood && unread.size === 0;
    comButton.hidden = !offered || !(nameVerdict.name === fileName() && nameVerdict.good);
    pageButton.hidden = !offered;
  }
  nameInput.addEventListener('input', judgeName);

  // A change still waiting for its timer is read now: the download is of the show as it
  // stands.
  function flushTimers() {
    if (timers.size === 0) return;
    for (const timer of timers) clearTimeout(timer);
    timers.clear();
    update();
  }

  function download(kind) {
    flushTimers();
    if (status.kit === 'reading') {
      downloadAfter = kind;
      return;
    }
    if (status.kit !== 'good') return;
    if (kind === 'com' && !(nameVerdict.name === fileName() && nameVerdict.good)) return;
    const started = performance.now();
    setMessage(cardMessage, '', 'note');
    const name = kind === 'com' ? fileName().toUpperCase() + '.COM' : fileName().toLowerCase() + '.html';
    ask({type: kind, words: words.map((input) => input.value.trim())}, (answer) => {
      if (answer.fault !== undefined) return readerFault(answer.fault);
      if (answer.bytes === undefined) {
        setMessage(kind === 'page' && words[2].value.trim() !== '' ? cardMessage : showMessage,
                   answer.message, 'error');
        return;
      }
      status.made[kind] = [performance.now() - started, answer.bytes.length];
      save(answer.bytes, name, kind === 'com' ? 'application/octet-stream' : 'text/html');
    });
  }
  comButton.addEventListener('click', () => download('com'));
  pageButton.addEventListener('click', () => download('page'));

  function save(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The logo template, whatever the show: the kit's module makes it.
  function downloadTemplate(ansi) {
    if (reader === null) return;
    ask({type: 'template', ansi}, (answer) => {
      if (answer.bytes !== undefined)
        save(answer.bytes, ansi ? 'logo-template.ans' : 'logo-template.xb', 'application/octet-stream');
    });
  }
  document.getElementById('template-xb').addEventListener('click', () => downloadTemplate(false));
  document.getElementById('template-ans').addEventListener('click', () => downloadTemplate(true));

  function giveFile(part, file) {
    ask({type: 'file', part, file}, null, file !== null && file.bytes ? [file.bytes.buffer] : []);
    update();
  }

  // No download is offered while a part's file is being read: it would be the show before it.
  function takeFile(part, file) {
    if (!file || reader === null || mostFileBytes === 0) return;
    const version = ++versions;
    latest[part] = version;
    unread.set(part, file.name);
    sayReading();
    status.kit = 'reading';
    root.dataset.kit = status.kit;
    showDownloads();
    // The size first: a file past every part's bound is never read (gigabytes could not be
    // held); the reader refuses it by its size alone, as glowbug-make does.
    if (file.size > mostFileBytes) {
      loading.delete(part);
      giveFile(part, {name: file.name, size: file.size, version});
      return;
    }
    loading.add(part);
    file.arrayBuffer().then((buffer) => {
      if (latest[part] !== version) return;  // another file was chosen meanwhile
      loading.delete(part);
      giveFile(part, {name: file.name, bytes: new Uint8Array(buffer), version});
    }).catch((error) => {
      if (latest[part] !== version) return;
      loading.delete(part);
      giveFile(part, {name: file.name, version,
                      refused: `${file.name}: cannot be read: ${error.message || error}`});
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
      if (reader === null) return;
      latest[part] = ++versions;
      loading.delete(part);
      unread.delete(part);
      sayReading();
      document.getElementById(part).value = '';
      giveFile(part, null);
    });
  }
  // Typing is read once it pauses.
  const timers = new Set();
  function readSoon(input, event, wait) {
    let timer = 0;
    input.addEventListener(event, () => {
      clearTimeout(timer);
      timers.delete(timer);
      timer = setTimeout(() => {
        timers.delete(timer);
        update();
      }, wait);
      timers.add(timer);
    });
    return () => {
      clearTimeout(timer);
      timers.delete(timer);
    };
  }
  readSoon(creditsInput, 'input', 150);
  readSoon(bannerTextInput, 'input', 150);
  for (const name of Choices) {
    const input = document.getElementById(name);
    const cancel = readSoon(input, 'input', 300);
    input.addEventListener('change', () => {
      cancel();
      update();
    });
  }
  for (const input of [rowsInput, bannerColourInput, standInsInput, backgroundsInput, cellsInput])
    input.addEventListener('change', update);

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

  // --- start: the player's module, then the reader with the program's parts ---
  runScript(playerModule);
  try {
    const text = document.getElementById('kit-reader').textContent;
    const url = URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
    reader = new Worker(url);
    URL.revokeObjectURL(url);
  } catch (error) {
    readerFault(`${error.message || error}`);
    return;
  }
  reader.onmessage = ({data}) => {
    const then = waiting.get(data.id);
    waiting.delete(data.id);
    if (then) then(data);
  };
  reader.onerror = (event) => {
    event.preventDefault();
    readerFault(event.message || 'the reader stopped');
  };
  ask({type: 'start', wasm: meta('glowbug-kit-wasm'), image: meta('glowbug-image'),
       places: meta('glowbug-places'), unpacker: meta('glowbug-unpacker'), player: playerPage},
      (answer) => {
        if (answer.fault !== undefined) return readerFault(answer.fault);
        mostFileBytes = answer.mostFileBytes;
        judgeName();
        // Files chosen while the reader was starting.
        for (const part of Parts) {
          const input = document.getElementById(part);
          if (input.files.length !== 0) takeFile(part, input.files[0]);
        }
        update();
      });
})();
