// Starts a page's WebAssembly build (NAME.js, NAME.wasm and, when the build packs files,
// NAME.data), shared by the game's page and the lab's. Whatever keeps it from starting is said
// in one line through `fail`: a page opened from a file, or a file that did not come. And hands
// the user a file the page made.
'use strict';

// Offers `contents` (a string or bytes) to the user as a downloaded file called `name`.
window.platformDownload = (contents, name, type = '') => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([contents], {type}));
  link.download = name;
  link.click();
  URL.revokeObjectURL(link.href);
};

window.platformLoad = (name, module, fail) => {
  if (window.location.protocol === 'file:') {
    fail('This page does not run from a file: the browser lets it load nothing beside it. ' +
        'Serve the build folder over HTTP (./web.sh serves it on http://127.0.0.1:8000/) ' +
        'and open it there.');
    return;
  }

  let failed = false;
  const failOnce = (text) => {
    if (!failed) {
      failed = true;
      fail(text);
    }
  };

  // The files the build asks for, by their names: its packed files' loader reports a failure
  // only by throwing an error that names the file.
  const asked = new Set();
  module.locateFile = (file) => {
    asked.add(file);
    return file;
  };
  window.addEventListener('error', (event) => {
    const text = String(event.error?.message ?? event.message);
    const file = [...asked].find((candidate) => text.includes(candidate));
    if (file !== undefined && !module.platformStarted) {
      event.preventDefault();
      // The loader's error is "STATUS TEXT : URL" or "NetworkError for: NAME".
      const reason = text.startsWith('NetworkError') ? 'the server did not answer' :
          text.split(' : ')[0] || 'no answer';
      failOnce(`${file} could not be loaded (${reason}), so the page cannot start.`);
    }
  });

  // The module itself, fetched here so that a failure says what the server answered.
  module.instantiateWasm = (imports, receive) => {
    const file = `${name}.wasm`;
    fetch(file, {credentials: 'same-origin'}).then((response) => {
      if (!response.ok) {
        throw new Error(`${response.status} ${response.statusText}`.trim());
      }
      return response.arrayBuffer();
    }, () => {
      throw new Error('the server did not answer');
    }).then((bytes) => WebAssembly.instantiate(bytes, imports).then(
        (result) => receive(result.instance),
        (error) => failOnce(`${file} is not a module this browser can run (${error.message}).`)),
    (error) => failOnce(`${file} could not be loaded (${error.message}), so the page cannot ` +
        'start.'));
    return {};
  };
  const onRuntimeInitialized = module.onRuntimeInitialized;
  module.onRuntimeInitialized = () => {
    module.platformStarted = true;
    onRuntimeInitialized?.();
  };
  module.onAbort = (what) => failOnce(`The page stopped: ${what}`);

  window.Module = module;
  const script = document.createElement('script');
  script.src = `${name}.js`;
  script.onerror = () => failOnce(`${name}.js could not be loaded, so the page cannot start.`);
  document.body.append(script);
};
