// Prepended to the single file's module (emscripten's --pre-js, inside its factory). That
// emscripten hands its inlined WebAssembly, a data: address, to fetch() first and decodes it
// only when the fetch fails; the page's policy (connect-src 'none') refuses the fetch and the
// console logs two errors on every load. The module is decoded and instantiated here instead,
// with nothing fetched. tryParseAsDataURI, wasmBinaryFile and readyPromiseReject are the
// factory's own, there by the time the module is instantiated.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports)
      .then(function(result) {
        receiveInstance(result.instance, result.module);
      })
      .catch(readyPromiseReject);
  return {};
};
