// The desktop chrome (tabs, link and key handlers) starts here once it exists; for now the title
// bar is a placeholder and nothing needs starting.
export function startDesktopChrome(): () => void {
  return () => {};
}
