import { describe, expect, it } from 'vitest';
import { showsShell } from './visibility';

describe('showsShell', () => {
  it.each([
    ['/dashboard', '', true, false, true],
    ['/o1/p1/contracts', '', true, false, true],
    ['/dashboard', '', false, false, false],
    ['/dashboard', '', undefined, false, false],
    ['/dashboard', '', true, true, false],
    ['/auth', '', true, false, false],
    ['/auth/verify-email', '', true, false, false],
    ['/onboarding', '', true, false, false],
    ['/demo', '', true, false, false],
    ['/public/share/1', '', true, false, false],
    ['/o1/p1/documents/d1/view', '', true, false, false],
    ['/add-org', 'inline=true', true, false, false],
    ['/add-org', '', true, false, true],
    ['/o1-p/p1/inductions', '', true, false, false],
    ['/o1/p1/program', 'fullscreen=1', true, false, false]
  ])('%s?%s (verified %s, error %s) → %s', (pathname, search, verified, isErrorPage, shown) => {
    expect(showsShell({ pathname, search: new URLSearchParams(search), verified, isErrorPage })).toBe(shown);
  });
});
