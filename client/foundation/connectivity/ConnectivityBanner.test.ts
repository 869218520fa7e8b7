// @vitest-environment jsdom
import { render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { describe, expect, it } from 'vitest';
import ConnectivityBanner from './ConnectivityBanner.svelte';
import { Connectivity } from './connectivity.svelte';

describe('ConnectivityBanner', () => {
  it('stays across the top only while offline', () => {
    const connectivity = new Connectivity({ offline() {}, online() {} });
    render(ConnectivityBanner, { connectivity });
    expect(screen.queryByText("You're offline")).toBeNull();
    connectivity.update(false);
    flushSync();
    expect(screen.getByRole('status').textContent).toContain("You're offline");
    connectivity.update(true);
    flushSync();
    expect(screen.queryByText("You're offline")).toBeNull();
  });
});
