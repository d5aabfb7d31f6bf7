import { readFileSync } from 'node:fs';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The one version number of the project is in the top CMakeLists.txt.
function projectVersion(): string {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const version = /project\(\s*loupewise\s+VERSION\s+([0-9][0-9A-Za-z.+-]*)/.exec(cmake)?.[1];
  if (!version) throw new Error('CMakeLists.txt names no project version');
  return version;
}

// The web view is Chromium 102: syntax is lowered to it here, and runtime
// APIs newer than it must not be used (the TypeScript lib stops at ES2022).
export default defineConfig({
  plugins: [react()],
  base: '/',
  define: { __LOUPEWISE_VERSION__: JSON.stringify(projectVersion()) },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    // Everything is served from resources compiled into the executable.
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  // The page's tests read the core's sources: the command declarations the
  // command map is generated from, and the emit calls of the events.
  server: { fs: { allow: ['.', '../core'] } },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.mjs'],
    setupFiles: ['src/testing/setup.ts'],
  },
});
