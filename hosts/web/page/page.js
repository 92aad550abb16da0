// The page around the software PC (page_main.cpp): the picture's place and scale, the keys,
// the page's clock that paces the machine's waits, drawing on animation frames, the end and
// playing again.
//
// What the page does, as the other hosts list theirs:
//   picture   720x400 canvas at 20:27 pixel aspect, whole steps of 720x540 device pixels,
//             letterboxed when not one fits; nearest neighbour at a step or more, a smooth
//             scale below one (dropped dot columns break letters); follows size and DPR
//   keys      KeyboardEvent.code through the PC keyboard's table; keys it uses are kept from
//             the browser unless Ctrl, Alt or Meta is held; F1-F12 stay the browser's, F11
//             toggles fullscreen (so does a double-click); a tap on the picture is Space,
//             held at least 100 ms
//   time      the page's clock (performance.now()) paces the waits; it stops while the tab is
//             hidden and after a stall it waits for the machine instead of racing ahead
//   drawing   on an animation frame, only when the screen or a blink phase changed
//   end       the credits stay, the cursor blinks, "play again" starts a new run
//   status    window.glowbugStatus and the root element's data-state / data-exit-code
'use strict';
(() => {
  const Width = 720;
  const Height = 400;
  const RowLines = 16;
  // Further than this ahead of the machine as a wait begins, the page's clock goes back to it.
  const StallUs = 100000;
  const FramesKept = 20000;

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d', {alpha: false});

  const status = {
    state: 'loading',  // running, ended, stopped (at a test's moment), failed
    exitCode: null,
    fault: '',
    draws: 0,
    startedAt: 0,  // performance.now() at the machine's time 0
    endedAt: 0,
    frames: [],  // [performance.now(), machine us, wait us] at every wait of the program
  };
  window.glowbugStatus = status;

  // Only the test-only parameters reach the program, under names that no site or person adds
  // to a link (a fragment would not do: a shared link carries it as well); whatever else an
  // address carries (?fbclid= that a shared link gets, ?utm_source=, ?autoplay, ?screen=) is
  // nothing to the show.
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const [name, value] of query) {
    if (name === 'glowbug-test-screen' || name === 'glowbug-test-key') {
      args.push('--' + name, value);
    }
  }

  // --- the page's clock ---
  let origin = performance.now();
  let hiddenSince = document.hidden ? origin : null;

  function clockUs() {
    const t = hiddenSince !== null ? hiddenSince : performance.now();
    return Math.max(0, (t - origin) * 1000);
  }

  // The wait in progress: resolved when the clock reaches its deadline or a key comes.
  let pending = null;
  let waitTimer = 0;

  function poll() {
    if (pending === null) return;
    clearTimeout(waitTimer);
    const t = clockUs();
    if (t >= pending.us || pending.woken) {
      const resolve = pending.resolve;
      pending = null;
      resolve(t);
      return;
    }
    // Timers count whole milliseconds and drop the fraction: rounded down, one would fire
    // before the deadline and need another.
    if (hiddenSince === null) waitTimer = setTimeout(poll, Math.ceil((pending.us - t) / 1000));
  }

  // `now`: the machine's time as the wait begins. A page clock far ahead of it (the page was
  // stalled) goes back to it, and the wait takes its own length from there.
  function waitForClock(us, now) {
    const ahead = clockUs() - now;
    if (ahead > StallUs) origin += ahead / 1000;
    return new Promise((resolve) => {
      pending = {us, resolve, woken: false};
      poll();
    });
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      return;
    }
    if (hiddenSince !== null) {
      origin += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    poll();
    requestDraw();
  });

  // --- the machine ---
  let machine = null;  // the module instance of the current run
  let early = [];      // key events before it runs

  function key(code, down, repeat) {
    if (machine === null) {
      early.push([code, down, repeat]);
      return;
    }
    const at = machine._glowbug_key_code();
    const n = Math.min(code.length, 31);
    for (let i = 0; i < n; ++i) machine.HEAPU8[at + i] = code.charCodeAt(i) & 0x7f;
    machine.HEAPU8[at + n] = 0;
    machine._glowbug_key(down ? 1 : 0, repeat ? 1 : 0, clockUs());
    if (pending !== null) {
      pending.woken = true;
      poll();
    }
  }

  function setState(state) {
    status.state = state;
    root.dataset.state = state;
  }

  // The show the page carries (glowbug-make writes it into the page, base64): the program's
  // data in place of the built-in art; none, the built-in show.
  function showData() {
    const text = document.querySelector('meta[name="glowbug-show"]').content;
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  const page = {
    showData: showData(),
    screenChanged: () => requestDraw(),
    waitForClock,
    frame(us, length) {
      if (status.frames.length >= FramesKept) status.frames.splice(0, FramesKept / 2);
      status.frames.push([performance.now(), us, length]);
    },
    started() {
      origin = performance.now();
      if (hiddenSince !== null) hiddenSince = origin;
      status.startedAt = origin;
      setState('running');
      const keys = early;
      early = [];
      for (const [code, down, repeat] of keys) key(code, down, repeat);
    },
    ended(code, stopped, fault) {
      status.endedAt = performance.now();
      status.exitCode = code;
      status.fault = fault;
      root.dataset.exitCode = String(code);
      setState(fault ? 'failed' : stopped ? 'stopped' : 'ended');
      again.hidden = false;
      requestDraw();
    },
  };

  function start() {
    setState('loading');
    again.hidden = true;
    pending = null;
    status.frames = [];
    // Glowbug is the module's factory (emscripten's MODULARIZE); this object becomes the
    // instance. Its main runs as soon as the runtime is up and calls page.started.
    const instance = {arguments: args, glowbugPage: page};
    instance.onRuntimeInitialized = () => {
      machine = instance;
      layout();
    };
    Glowbug(instance).catch((error) => {
      status.fault = String(error);
      setState('failed');
    });
  }

  // --- the picture ---
  let drawWanted = false;
  let blinkTimer = 0;

  function requestDraw() {
    if (drawWanted || machine === null) return;
    drawWanted = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawWanted = false;
    if (machine === null) return;
    const now = clockUs();
    const rows = machine._glowbug_draw(now);
    const count = rows >> 8;
    if (count > 0) {
      const first = rows & 0xff;
      const pixels =
          new Uint8ClampedArray(machine.HEAPU8.buffer, machine._glowbug_pixels(), Width * Height * 4);
      context.putImageData(new ImageData(pixels, Width, Height), 0, 0, 0, first * RowLines, Width,
                           count * RowLines);
      status.draws += 1;
    }
    clearTimeout(blinkTimer);
    const next = machine._glowbug_next_blink_change(now);
    if (next >= 0) blinkTimer = setTimeout(requestDraw, Math.max(0, Math.ceil((next - clockUs()) / 1000)));
  }

  function layout() {
    if (machine === null) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor(window.innerHeight * ratio);
    const at = machine._glowbug_fit(width, height) >> 2;
    const [x, y, w, h] = machine.HEAP32.subarray(at, at + 4);
    canvas.style.left = x / ratio + 'px';
    canvas.style.top = y / ratio + 'px';
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    // Below one whole step (720 device pixels across) nearest neighbour would drop whole
    // dot columns and break the credits' letters; a smooth scale keeps every column's share.
    canvas.style.imageRendering = w < 720 ? 'auto' : 'pixelated';
    canvas.hidden = false;
  }

  window.addEventListener('resize', layout);
  // A change of the device pixel ratio (zoom, another screen) is no resize event.
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
        'change', () => {
          layout();
          watchRatio();
        }, {once: true});
  }
  watchRatio();

  // --- keys and taps ---
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      root.requestFullscreen().catch(() => {});
    }
  }

  function ownedByBrowser(event) {
    return event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.code);
  }

  // After the program has ended the keys are the page's again ("play again" takes Enter).
  const takesKeys = () => status.state === 'loading' || status.state === 'running';

  window.addEventListener('keydown', (event) => {
    if (event.code === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!takesKeys()) return;
    if (!ownedByBrowser(event)) event.preventDefault();
    key(event.code, true, event.repeat);
  });
  window.addEventListener('keyup', (event) => {
    if (event.code === 'F11' || !takesKeys()) return;
    if (!ownedByBrowser(event)) event.preventDefault();
    key(event.code, false, false);
  });

  // A tap is a key pressed and let go: held at least as long as a finger holds a key, so
  // that a program sampling the port once a frame sees it down.
  const TapHoldMs = 100;
  let tapDownAt = null;
  let tapEnding = false;
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (tapDownAt !== null) return;
    tapDownAt = performance.now();
    key('Space', true, false);
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
    canvas.addEventListener(type, () => {
      if (tapDownAt === null || tapEnding) return;
      tapEnding = true;
      const held = performance.now() - tapDownAt;
      setTimeout(() => {
        tapDownAt = null;
        tapEnding = false;
        key('Space', false, false);
      }, Math.max(0, TapHoldMs - held));
    });
  }
  canvas.addEventListener('dblclick', (event) => {
    event.preventDefault();
    toggleFullscreen();
  });

  again.addEventListener('click', () => {
    machine = null;
    again.blur();
    start();
  });

  start();
})();
