import preact from '@preact/preset-vite';
import { defineConfig } from 'vitest/config';

// The service serves the built files under /page/: index.html for every
// /<en|zh>/select/<slug> address and the hashed assets beside it.
export default defineConfig({
  base: '/page/',
  plugins: [preact({ prefreshEnabled: false, devToolsEnabled: false })],
  build: {
    // The page's script loads no other chunk, so the preload helper is not needed.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: { include: ['src/**/*.test.ts'] },
});
