// Starts the desktop chrome's page-wide handlers (tabs, keys, links, close requests). Start-up
// imports this module in every build, so it only holds the door: the handlers load on first use,
// and the browser build never fetches them.

export function startDesktopChrome(): () => void {
  let stopped = false;
  let stop: (() => void) | undefined;
  void import('./handlers')
    .then(({ installDesktopChrome }) => {
      if (!stopped) stop = installDesktopChrome();
    })
    .catch((error: unknown) => console.error('[titlebar] The desktop chrome could not start:', error));
  return () => {
    stopped = true;
    stop?.();
  };
}
