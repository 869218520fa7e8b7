// Calls to the test service made from outside the window, as the system browser or a script
// would make them: HTTPS that trusts exactly the service's certificate.
import assert from 'node:assert/strict';
import https from 'node:https';
import { readFileSync } from 'node:fs';

function request(service, method, path, { body, headers = {} } = {}) {
  const url = new URL(path, service.origin);
  return new Promise((resolve, reject) => {
    const call = https.request(
      url,
      {
        method,
        ca: readFileSync(service.certFile),
        headers: { Origin: service.origin, ...(body ? { 'Content-Length': Buffer.byteLength(body) } : {}), ...headers }
      },
      (response) => {
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => (text += chunk));
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, text }));
      }
    );
    call.on('error', reject);
    call.end(body);
  });
}

/**
 * What the system browser does on the service's own identity page: the person names the account,
 * the page answers with a redirect to the native callback page, which carries the one-time token.
 */
export async function finishInBrowser(service, provider, fields) {
  const answer = await request(service, 'POST', `/auth/${provider}`, {
    body: new URLSearchParams(fields).toString(),
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' }
  });
  return { status: answer.status, location: answer.headers.location };
}

/**
 * The link the native callback page opens once the person has finished on the stand-in provider
 * page as the service's demo account: the system hands it to a second launch of the app.
 */
export async function desktopSignInLink(service, returnTo) {
  const answer = await finishInBrowser(service, 'google', {
    email: service.email,
    name: 'Demo User',
    returnTo,
    native: '1',
    platform: 'desktop'
  });
  assert.equal(answer.status, 303);
  const callback = new URL(answer.location, service.origin);
  assert.equal(callback.pathname, '/auth/native-callback');
  assert.equal(callback.searchParams.get('platform'), 'desktop');
  const token = callback.searchParams.get('token');
  assert.ok(token, `a one-time token in ${answer.location}`);
  return `ostrel://oauth-callback?token=${encodeURIComponent(token)}&returnTo=${encodeURIComponent(callback.searchParams.get('returnTo'))}`;
}

/** A signed-in session for JSON calls: `call(method, path, body)` answers `{status, body}`. */
export async function signedInSession(service, email = service.email, password = service.password) {
  const login = await request(service, 'POST', '/api/auth/login', {
    body: JSON.stringify({ email, password, returnTo: '/' }),
    headers: { 'Content-Type': 'application/json' }
  });
  const cookie = (login.headers['set-cookie'] ?? []).map((line) => line.split(';')[0]).join('; ');
  if (login.status !== 200 || !cookie) throw new Error(`sign-in answered ${login.status}: ${login.text}`);
  return async (method, path, json) => {
    const answer = await request(service, method, path, {
      body: json === undefined ? undefined : JSON.stringify(json),
      headers: { Cookie: cookie, ...(json === undefined ? {} : { 'Content-Type': 'application/json' }) }
    });
    let parsed = null;
    try {
      parsed = JSON.parse(answer.text);
    } catch {
      // not JSON: the caller looks at the status
    }
    return { status: answer.status, body: parsed };
  };
}
