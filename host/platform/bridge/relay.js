// Relay in the host's isolated script world of the top frame: the only code that can reach the
// host's message handler. It installs its port listener first and only then announces itself.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel;
  if (!handler) return;
  const channel = new MessageChannel();
  channel.port1.onmessage = async (event) => {
    const call = event.data || {};
    let reply;
    try {
      if (typeof call.body !== 'string') throw new Error('malformed bridge message');
      const text = await handler.postMessage(call.body);
      reply = { id: call.id, ok: true, value: text === undefined || text === '' ? null : JSON.parse(text) };
    } catch (error) {
      reply = { id: call.id, ok: false, error: String(error && error.message !== undefined ? error.message : error) };
    }
    channel.port1.postMessage(reply);
  };
  window.postMessage({ __ostrel_bridge: 'ready' }, '*', [channel.port2]);
})();
