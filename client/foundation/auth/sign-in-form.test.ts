import { describe, expect, it } from 'vitest';
import { canRequestReset } from './reset-request';
import { heading, signInStart } from './sign-in-form';

describe('signInStart', () => {
  it.each([
    ['', { mode: 'login', demo: false, returnTo: '/' }, 'Log in to your account'],
    ['mode=signup&returnTo=%2Fo1%2Fdashboard', { mode: 'signup', demo: false, returnTo: '/o1/dashboard' }, 'Create an account'],
    ['mode=demo&returnTo=%2Fx', { mode: 'signup', demo: true, returnTo: '/demo' }, 'Create your demo account'],
    ['returnTo=%2F%2Fevil.example', { mode: 'login', demo: false, returnTo: '/' }, 'Log in to your account']
  ])('%j', (query, start, title) => {
    const read = signInStart(new URLSearchParams(query));
    expect(read).toEqual(start);
    expect(heading(read.mode, read.demo)).toBe(title);
  });

  it('names the demo log-in', () => {
    expect(heading('login', true)).toBe('Log in to start your demo');
  });
});

describe('canRequestReset', () => {
  it.each([
    ['', false],
    ['   ', false],
    ['ann.example.com', false],
    [' ann@example.com ', true],
    ['@', true]
  ])('%j → %s', (text, enabled) => {
    expect(canRequestReset(text)).toBe(enabled);
  });
});
