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
  // Every file's failure in one form, with what the server answered.
  const notLoaded = (file, answer) =>
    failOnce(`${file} could not be loaded (${answer}), so the page cannot start.`);
  const answerOf = (response) => `${response.status} ${response.statusText}`.trim();
  const noAnswer = 'the server did not answer';
  // A file whose loader does not say what the server answered (the script, the packed files)
  // is asked for again; `said` is the loader's own word, for a second answer that is fine.
  const askAgain = (file, said) => fetch(file, {method: 'HEAD', cache: 'no-store'}).then(
      (response) => notLoaded(file, response.ok ? said : answerOf(response)),
      () => notLoaded(file, noAnswer));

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
      if (text.startsWith('NetworkError')) {
        notLoaded(file, noAnswer);
      } else {
        askAgain(file, text.split(' : ')[0] || 'no answer');
      }
    }
  });

  // The module itself, fetched here so that a failure says what the server answered.
  module.instantiateWasm = (imports, receive) => {
    const file = `${name}.wasm`;
    fetch(file, {credentials: 'same-origin'}).then((response) => {
      if (!response.ok) {
        throw new Error(answerOf(response));
      }
      return response.arrayBuffer();
    }, () => {
      throw new Error(noAnswer);
    }).then((bytes) => WebAssembly.instantiate(bytes, imports).then(
        (result) => receive(result.instance),
        (error) => failOnce(`${file} is not a module this browser can run (${error.message}).`)),
    (error) => notLoaded(file, error.message));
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
  script.onerror = () => askAgain(`${name}.js`, 'no answer');
  document.body.append(script);
};
