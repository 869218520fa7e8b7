// Page side of the host bridge, run in the top frame's page world before any page script.
// Calls are queued until the relay in the isolated world hands over its private port; replies
// and host callbacks never travel through the window's shared message events.
// The host calls this function with its settings (`{serviceOrigin}`) when it injects the script.
((settings) => {
  if (window.__OSTREL__) return;

  const pending = new Map();
  const callbacks = new Map();
  const queue = [];
  let port = null;
  let nextCall = 1;
  let nextCallback = Math.floor(Math.random() * 1e6) + 1;

  function send(message) {
    if (port) port.postMessage(message);
    else queue.push(message);
  }

  window.addEventListener('message', function onReady(event) {
    const data = event.data;
    // Only the relay of this very window may hand over the port: a frame posting the same
    // message has another source.
    if (event.source !== window || !data || data.__ostrel_bridge !== 'ready') return;
    if (port || !event.ports || !event.ports[0]) return;
    event.stopImmediatePropagation();
    window.removeEventListener('message', onReady, true);
    port = event.ports[0];
    port.onmessage = (reply) => {
      const answer = reply.data;
      const call = pending.get(answer.id);
      if (!call) return;
      pending.delete(answer.id);
      if (answer.ok) call.resolve(answer.value);
      else call.reject(answer.error);
    };
    for (const message of queue.splice(0)) port.postMessage(message);
  }, true);

  function invoke(command, args, options) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      pending.set(id, { resolve, reject });
      let body;
      try {
        // JSON, not structured cloning: arguments may be reactive proxies or carry toJSON.
        body = JSON.stringify({ command: String(command), args: args === undefined ? {} : args, options: options ?? null });
      } catch (error) {
        pending.delete(id);
        reject(String(error && error.message !== undefined ? error.message : error));
        return;
      }
      send({ id, body });
    });
  }

  function transformCallback(callback, once) {
    const id = nextCallback++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      return callback(payload);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // True when the page still had the callback: the host learns that the event was delivered.
  function runCallback(id, payload) {
    const callback = callbacks.get(id);
    if (!callback) return false;
    callback(payload);
    return true;
  }

  // The origin of the service the host talks to, which development builds may point elsewhere.
  const serviceOrigin = String((settings && settings.serviceOrigin) || '');

  Object.defineProperty(window, '__OSTREL__', {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, serviceOrigin }),
    enumerable: false, configurable: false, writable: false
  });
  Object.defineProperty(window, '__OSTREL_IPC__', {
    value: Object.freeze({ runCallback }),
    enumerable: false, configurable: false, writable: false
  });
})
