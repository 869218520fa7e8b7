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
