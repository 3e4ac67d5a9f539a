// Sends links meant for a new window (target "_blank", or Ctrl/Shift held) to the system's
// browser or mail program through the host's URL opener, instead of opening them inside the
// application. Injected at document start into every document.
(() => {
  const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  const firstAnchor = (event) =>
    event.composedPath().find((node) => node instanceof Element && node.tagName === 'A');

  const openWithSystem = (url) => {
    const handler = window.webkit?.messageHandlers?.driftlantern;
    if (!handler) return;
    handler
      .postMessage(JSON.stringify({ cmd: 'opener:open-url', args: { url } }))
      .catch((error) => console.error(error));
  };

  document.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = firstAnchor(event);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!OPENABLE_SCHEMES.has(url.protocol)) return;
    event.preventDefault();
    openWithSystem(anchor.href);
  });
})();
