// The page around the software PC (page_main.cpp). What it does, as the other hosts list theirs:
//   picture   720x400 canvas at 20:27 pixel aspect, whole steps of 720x540 device pixels,
//             letterboxed when not one fits; nearest neighbour at a step or more, a smooth
//             scale below one (dropped dot columns break letters); follows size and DPR
//   keys      KeyboardEvent.code through the PC keyboard's table; keys it uses are kept from
//             the browser unless Ctrl, Alt or Meta is held; F1-F12 stay the browser's, F11
//             toggles fullscreen (so does a double-click); a tap on the picture is Space,
//             held at least 100 ms
//   time      the page's clock (performance.now(), show_run.js with drawing and the tap) paces
//             the waits; it stops while the tab is hidden and after a stall it waits for the
//             machine instead of racing ahead
//   drawing   on an animation frame, only when the screen or a blink phase changed
//   end       the credits stay, the cursor blinks, "play again" starts a new run
//   status    window.glowbugStatus and the root element's data-state / data-exit-code
'use strict';
(() => {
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

  // --- the machine ---
  let run = null;  // the current run
  let early = [];  // key events before it runs

  function key(code, down, repeat) {
    if (!ShowRun.key(code, down, repeat)) early.push([code, down, repeat]);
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
    screenChanged: ShowRun.requestDraw,
    waitForClock: ShowRun.waitForClock,
    frame(us, length) {
      if (status.frames.length >= FramesKept) status.frames.splice(0, FramesKept / 2);
      status.frames.push([performance.now(), us, length]);
    },
    started() {
      status.startedAt = ShowRun.startClock();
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
      ShowRun.requestDraw();
    },
  };

  function start() {
    setState('loading');
    again.hidden = true;
    run = ShowRun.start(context, () => {
      status.draws += 1;
    });
    status.frames = [];
    // Glowbug is the module's factory (emscripten's MODULARIZE); this object becomes the
    // instance. Its main runs as soon as the runtime is up and calls page.started.
    const instance = {arguments: ShowRun.args, glowbugPage: page};
    instance.onRuntimeInitialized = () => {
      run.machine = instance;
      layout();
    };
    Glowbug(instance).catch((error) => {
      status.fault = String(error);
      setState('failed');
    });
  }

  // --- the picture ---
  function layout() {
    const machine = run.machine;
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

  // After the program has ended the keys are the page's again ("play again" takes Enter).
  const takesKeys = () => status.state === 'loading' || status.state === 'running';

  window.addEventListener('keydown', (event) => {
    if (event.code === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!takesKeys()) return;
    if (!ShowRun.browserKeeps(event)) event.preventDefault();
    key(event.code, true, event.repeat);
  });
  window.addEventListener('keyup', (event) => {
    if (event.code === 'F11' || !takesKeys()) return;
    if (!ShowRun.browserKeeps(event)) event.preventDefault();
    key(event.code, false, false);
  });

  ShowRun.tapIsSpace(canvas, key);
  canvas.addEventListener('dblclick', (event) => {
    event.preventDefault();
    toggleFullscreen();
  });

  again.addEventListener('click', () => {
    again.blur();
    start();
  });

  start();
})();
