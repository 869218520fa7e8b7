// What the tests see as the public settings module: nothing set, so the built-in defaults apply.
// (The router fills the real module from `_app/env.js`, which does not exist under test.)
export const env: Record<string, string> = {};
