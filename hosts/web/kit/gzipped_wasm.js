// Prepended to the kit's module (emscripten's --pre-js, inside its factory), which runs in the
// page's worker (kit_worker.js). The page carries the module's WebAssembly gzipped, in base64
// (the glowbug-kit-wasm element), to keep within its size, and hands it to the worker, which
// passes it in as Module.glowbugKitWasm: the browser's own DecompressionStream unpacks it, with
// nothing fetched, which the page's policy would refuse. readyPromiseReject is the factory's
// own.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  const packed = Uint8Array.from(atob(Module['glowbugKitWasm']), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  new Response(stream).arrayBuffer()
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receiveInstance(result.instance, result.module))
      .catch(readyPromiseReject);
  return {};
};
