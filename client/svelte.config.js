import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    // One page, index.html, answers every route; the router takes over in the page.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
    files: {
      routes: 'routes',
      appTemplate: 'app.html',
      errorTemplate: 'error.html',
      hooks: { client: 'hooks.client', server: 'hooks.server', universal: 'hooks' },
      lib: 'foundation',
      params: 'params',
      serviceWorker: 'service-worker',
      assets: '../assets'
    },
    typescript: {
      // The generated project config knows only routes/ and the library folder; the application
      // entry, the shared types and the other subsystem folders sit beside them.
      config: (tsconfig) => {
        const extra = ['hooks.client.ts', 'app.d.ts'];
        for (const folder of ['commercial', 'safety', 'site', 'documents', 'planning', 'admin']) {
          extra.push(`${folder}/**/*.ts`, `${folder}/**/*.svelte`);
        }
        tsconfig.include.push(...extra.map((path) => `../${path}`));
        return tsconfig;
      }
    },
    alias: {
      $foundation: 'foundation',
      $commercial: 'commercial',
      $safety: 'safety',
      $site: 'site',
      $documents: 'documents',
      $planning: 'planning',
      $admin: 'admin'
    }
  }
};

export default config;
