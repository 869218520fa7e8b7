// A full page load, which runs the whole start-up again (sign-in returns, deep links).
export function loadPage(path: string): void {
  window.location.assign(path);
}
