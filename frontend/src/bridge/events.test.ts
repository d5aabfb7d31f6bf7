import { describe, expect, it } from 'vitest';
import type { EventName } from './events';

// Every event of the page's map, checked against the map by the compiler.
const MAP_NAMES: Record<EventName, true> = {
  'scan://started': true,
  'scan://progress': true,
  'scan://completed': true,
  'sidecar://failed': true,
  'sidecar://progress': true,
  'ratings://changed': true,
  'ratings://from-camera': true,
  'pipeline://started': true,
  'pipeline://progress': true,
  'pipeline://completed': true,
  'pipeline://paused': true,
  'pipeline://resumed': true,
  'preview://ready': true,
  'preview://failed': true,
  'exif://ready': true,
  'preview://cache-cleared': true,
  'analysis://ready': true,
  'preview://evicted': true,
  'export://progress': true,
  'export://completed': true,
  'ingest://started': true,
  'ingest://progress': true,
  'ingest://file': true,
  'ingest://completed': true,
  'proofing://upload-progress': true,
  'proofing://sync-progress': true,
  'log://line': true,
};

/** The event the shell raises itself, not the core. */
const SHELL_EVENTS = ['log://line'];

const coreSources = import.meta.glob<string>(['../../../core/**/*.cc', '!../../../core/**/*_test.cc'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

/** The names in `emit("…")` calls of the core's sources. */
function emittedNames(sources: Record<string, string>): string[] {
  const names = Object.values(sources).flatMap((text) =>
    [...text.matchAll(/emit\(\s*"([a-z-]+:\/\/[a-z-]+)"/g)].map((match) => match[1]!),
  );
  return [...new Set(names)].sort();
}

describe('the event map', () => {
  it('names every event the core emits, and besides them only the shell’s own', () => {
    const core = emittedNames(coreSources);
    expect(core.length).toBeGreaterThan(0);
    const mapped = Object.keys(MAP_NAMES).filter((name) => !SHELL_EVENTS.includes(name));
    expect(mapped.sort()).toEqual(core);
  });
});
