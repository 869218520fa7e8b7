import { sveltekit } from '@sveltejs/kit/vite';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig(({ mode }) => ({
  plugins: [sveltekit(), svelteTesting()],
  resolve:
    mode === 'test'
      ? {
          // Components under test mount as they do in the page, with Svelte's browser runtime.
          conditions: ['browser'],
          // The router fills the public settings module from `_app/env.js`, which tests do not have.
          alias: [
            {
              find: '$env/dynamic/public',
              replacement: decodeURIComponent(new URL('./foundation/config/test-public-env.ts', import.meta.url).pathname)
            }
          ]
        }
      : undefined,
  test: {
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
    // Tests that need a document say so with `@vitest-environment jsdom` at their top.
    environment: 'node'
  }
}));
