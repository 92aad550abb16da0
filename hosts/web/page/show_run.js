// The player's module on the page's clock, one run at a time: the player page's and the kit's.
'use strict';
const ShowRun = (() => {
  const Height = 400;
  const RowLines = 16;
  // Further than this ahead of the machine as a wait begins, the page's clock goes back to it.
  const StallUs = 100000;
  // A tap is a key pressed and let go: held at least as long as a finger holds a key, so
  // that a program sampling the port once a frame sees it down.
  const TapHoldMs = 100;

  // Only the test-only parameters reach the program, under names no link carries by accident
  // (a fragment would not do: a shared link carries it too); ?fbclid=, ?utm_source= are nothing.
  const args = [];
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'glowbug-test-screen' || name === 'glowbug-test-key') {
      args.push('--' + name, value);
    }
  }

  let run = null;  // {machine, context, drawn}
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

  function startClock() {
    origin = performance.now();
    if (hiddenSince !== null) hiddenSince = origin;
    return origin;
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

  // The wait of the run before never ends.
  function start(context, drawn) {
    startClock();
    clearTimeout(waitTimer);
    pending = null;
    run = {machine: null, context, drawn};
    return run;
  }

  // False before the module runs: the key went nowhere.
  function key(code, down, repeat) {
    const machine = run?.machine;
    if (!machine) return false;
    const at = machine._glowbug_key_code();
    const n = Math.min(code.length, 31);
    for (let i = 0; i < n; ++i) machine.HEAPU8[at + i] = code.charCodeAt(i) & 0x7f;
    machine.HEAPU8[at + n] = 0;
    machine._glowbug_key(down ? 1 : 0, repeat ? 1 : 0, clockUs());
    if (pending !== null) {
      pending.woken = true;
      poll();
    }
    return true;
  }

  let drawWanted = false;
  let blinkTimer = 0;

  function requestDraw() {
    if (drawWanted || !run?.machine) return;
    drawWanted = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawWanted = false;
    const machine = run.machine;
    if (machine === null) return;
    const now = clockUs();
    const rows = machine._glowbug_draw(now);
    const count = rows >> 8;
    if (count > 0) {
      const first = rows & 0xff;
      // 640 dots a line in 8-dot cells; the canvas keeps its place and shape on the page.
      const width = machine._glowbug_dots();
      if (run.context.canvas.width !== width) run.context.canvas.width = width;
      const pixels =
          new Uint8ClampedArray(machine.HEAPU8.buffer, machine._glowbug_pixels(), width * Height * 4);
      run.context.putImageData(new ImageData(pixels, width, Height), 0, 0, 0, first * RowLines,
                               width, count * RowLines);
      run.drawn();
    }
    clearTimeout(blinkTimer);
    const next = machine._glowbug_next_blink_change(now);
    if (next >= 0) blinkTimer = setTimeout(requestDraw, Math.max(0, Math.ceil((next - clockUs()) / 1000)));
  }

  const browserKeeps = (event) =>
      event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.code);

  function tapIsSpace(canvas, key) {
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
  }

  return {args, start, startClock, waitForClock, requestDraw, key, browserKeeps, tapIsSpace};
})();
