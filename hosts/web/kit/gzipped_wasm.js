// Prepended to the kit's module (emscripten's --pre-js, inside its factory). The page carries
// the module's WebAssembly gzipped, in base64 (the glowbug-kit-wasm element), to keep within
// its size: the browser's own DecompressionStream unpacks it, with nothing fetched, which the
// page's policy would refuse. readyPromiseReject is the factory's own.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  const text = document.querySelector('meta[name="glowbug-kit-wasm"]').content;
  const packed = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  new Response(stream).arrayBuffer()
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receiveInstance(result.instance, result.module))
      .catch(readyPromiseReject);
  return {};
};
