// The page's side of the game, run before the game's module starts (Emscripten --pre-js): the
// loading bar, the player's data folder kept in IndexedDB, sound started on the first touch, and
// window.plumvale, through which tests and tools read the game:
//
//   await plumvale.ready;                       // the game drew its first frame
//   const state = plumvale.dump();              // the QA driver's dump: scene, board, buttons, ...
//   const s = state.board[0][0].screen;         // a tile's rectangle in window points
//   const p = plumvale.pagePoint(s.x + s.w / 2, s.y + s.h / 2);   // page CSS pixels to touch
//   await plumvale.sync();                      // the data folder stored in IndexedDB now
//
// plumvale.timings holds performance.now() stamps: start, dataLoaded (data downloaded and the saved
// data read back), runtimeReady, firstFrame, firstGameFrame (the first frame of the game's board).

if (typeof document !== 'undefined') (function () {
  'use strict';
  var DATA = '/data';           // the game's data folder (WebPage::kDataFolder)
  var SYNC_DELAY_MS = 400;      // a change reaches IndexedDB within about this plus one store
  var timings = { start: performance.now() };
  var readyResolve, readyReject;
  var ready = new Promise(function (resolve, reject) { readyResolve = resolve; readyReject = reject; });

  var zh = /^zh/i.test(navigator.language || '');
  var params = new URLSearchParams(location.search);
  var lang = params.get('lang');   // ?lang=zh_CN or ?lang=en for a language other than the browser's
  if (lang) zh = /^zh/i.test(lang);
  var texts = zh
    ? { loading: '加载中…', downloading: '正在下载游戏数据…', starting: '正在启动…', failed: '游戏无法启动：' }
    : { loading: 'Loading…', downloading: 'Downloading the game…', starting: 'Starting…', failed: 'The game could not start: ' };

  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var bar = loading && loading.querySelector('.bar');
  var status = loading && loading.querySelector('.status');
  function showStatus(text) { if (status) status.textContent = text; }
  function showProgress(fraction) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    if (bar) bar.style.width = percent + '%';
    if (loading) loading.setAttribute('aria-valuenow', String(percent));
  }
  function fail(reason) {
    if (loading) loading.classList.add('failed'), loading.classList.remove('done');
    showStatus(texts.failed + reason);
    readyReject(new Error(String(reason)));
  }
  showStatus(texts.loading);
  ready.catch(function () {});

  // --- the player's data in IndexedDB -------------------------------------------------------------
  var syncing = false, dirty = false, timer = 0, waiting = [];
  function storeNow() {
    if (timer) clearTimeout(timer), timer = 0;
    if (syncing) { dirty = true; return; }
    if (!dirty) { var done = waiting; waiting = []; done.forEach(function (f) { f(); }); return; }
    dirty = false;
    syncing = true;
    var batch = waiting; waiting = [];
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('plumvale: the data folder could not be stored in IndexedDB', error);
      batch.forEach(function (f) { f(); });
      if (dirty || waiting.length) storeNow();
    });
  }
  function changed(path) {
    if (typeof path !== 'string' || path.indexOf(DATA + '/') !== 0) return;
    dirty = true;
    if (!timer && !syncing) timer = setTimeout(storeNow, SYNC_DELAY_MS);
  }
  function watchDataFolder() {
    function wrap(name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        try { changed(pathOf.apply(null, arguments)); } catch (e) { /* not a path of ours */ }
        return result;
      };
    }
    var first = function (p) { return typeof p === 'string' ? p : p && p.path; };
    wrap('write', function (stream) { return stream && stream.path; });
    wrap('unlink', first);
    wrap('rmdir', first);
    wrap('mkdir', first);
    wrap('rename', function (from, to) { return String(to).indexOf(DATA) === 0 ? to : from; });
    wrap('truncate', first);
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  }
  function storeOnLeave() { dirty = dirty || syncing; storeNow(); }
  window.addEventListener('pagehide', storeOnLeave);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') storeOnLeave();
  });

  // --- sound starts with the first touch, click or key (browsers ask for a gesture) --------------
  function resumeAudio() {
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && context.state !== 'running') context.resume();
  }
  ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });

  // SDL's renderer uploads its vertex queue even when it is empty; WebGL 2 reads a length of 0 as
  // "the rest of the heap" and refuses with a warning every frame. There is nothing to upload then.
  if (typeof WebGL2RenderingContext !== 'undefined') {
    var bufferSubData = WebGL2RenderingContext.prototype.bufferSubData;
    WebGL2RenderingContext.prototype.bufferSubData = function (target, offset, source, sourceOffset, length) {
      if (arguments.length === 5 && length === 0) return;
      return bufferSubData.apply(this, arguments);
    };
  }

  // --- the module ---------------------------------------------------------------------------------
  Module.canvas = canvas;
  Module.plumvalePage = {
    showedScene: function (scene) {
      if (timings.firstFrame === undefined) {
        timings.firstFrame = performance.now();
        if (loading) loading.classList.add('done');
        readyResolve();
      }
      if (scene === 'Game' && timings.firstGameFrame === undefined) timings.firstGameFrame = performance.now();
    }
  };
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m) { showProgress(Number(m[1]) / Math.max(1, Number(m[2]))); showStatus(texts.downloading); }
    else if (text) showStatus(texts.starting);
  };
  Module.monitorRunDependencies = function (left) {
    if (left === 0 && timings.dataLoaded === undefined) {
      timings.dataLoaded = performance.now();
      showProgress(1);
      showStatus(texts.starting);
    }
  };
  Module.preRun = (Module.preRun || []).concat([function () {
    // The browser's language, the way the game reads a desktop's locale.
    var language = (lang || navigator.language || 'en').replace('-', '_');
    ENV.LANG = language + '.UTF-8';
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('plumvale-saved-data');
    FS.syncfs(true, function (error) {
      if (error) console.error('plumvale: the saved data could not be read from IndexedDB', error);
      watchDataFolder();
      removeRunDependency('plumvale-saved-data');
    });
  }]);
  Module.onRuntimeInitialized = function () { timings.runtimeReady = performance.now(); };
  Module.onAbort = function (what) { fail(what); };
  Module.printErr = function (text) { console.warn(text); };
  window.addEventListener('error', function (event) {
    if (timings.firstFrame === undefined) fail(event.message || 'error');
  });

  window.plumvale = {
    ready: ready,
    timings: timings,
    dump: function () {
      if (typeof Module._plumvale_dump !== 'function') return {};
      return JSON.parse(UTF8ToString(Module._plumvale_dump()));
    },
    // Window points (the game's pointer units, the canvas's CSS pixels) to page CSS pixels.
    pagePoint: function (x, y) {
      var rect = canvas.getBoundingClientRect();
      var points = canvas.width / (window.devicePixelRatio || 1);
      var scale = points > 0 ? rect.width / points : 1;
      return { x: rect.left + x * scale, y: rect.top + y * scale };
    },
    sync: function () {
      return new Promise(function (resolve) { waiting.push(resolve); storeNow(); });
    }
  };
})();
