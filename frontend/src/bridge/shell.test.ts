import { describe, expect, it } from 'vitest';
import { assetUrl } from '.';
import { connectChannel, connectShell, insideShell } from './shell';

describe('connectShell', () => {
  it('resolves with the object the shell published as "bridge"', async () => {
    const bridge = { marker: 'bridge' };
    let seenTransport: unknown;
    class FakeWebChannel {
      constructor(transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) {
        seenTransport = transport;
        setTimeout(() => ready({ objects: { bridge } }), 0);
      }
    }
    const transport = { send() {} };
    await expect(connectShell({ qt: { webChannelTransport: transport }, QWebChannel: FakeWebChannel })).resolves.toBe(
      bridge,
    );
    expect(seenTransport).toBe(transport);
  });

  it.each([
    ['no transport', { QWebChannel: class {} }],
    ['no web channel script', { qt: { webChannelTransport: {} } }],
  ])('rejects outside the shell (%s)', async (_, globals) => {
    await expect(connectShell(globals)).rejects.toThrow(/not available/);
  });

  it('rejects when the shell published no bridge object', async () => {
    class EmptyChannel {
      constructor(_: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) {
        ready({ objects: {} });
      }
    }
    await expect(connectShell({ qt: { webChannelTransport: {} }, QWebChannel: EmptyChannel })).rejects.toThrow(
      /no bridge/,
    );
  });
});

describe('connectChannel', () => {
  function channelWith(objects: Record<string, unknown>) {
    return {
      qt: { webChannelTransport: {} },
      QWebChannel: class {
        constructor(_: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) {
          ready({ objects });
        }
      },
    };
  }

  it('resolves with the bridge and the services object', async () => {
    const bridge = { marker: 'bridge' };
    const services = { marker: 'services' };
    await expect(connectChannel(channelWith({ bridge, services }))).resolves.toEqual({ bridge, services });
  });

  it('resolves with no services when the shell offers none', async () => {
    const bridge = { marker: 'bridge' };
    await expect(connectChannel(channelWith({ bridge }))).resolves.toEqual({ bridge, services: null });
  });

  it('tells whether the page runs inside the shell', () => {
    expect(insideShell(channelWith({}))).toBe(true);
    expect(insideShell({ qt: {} })).toBe(false);
    expect(insideShell({})).toBe(false);
  });
});

describe('assetUrl', () => {
  it.each([
    ['/photos/IMG_0001.JPG', 'asset://localhost/%2Fphotos%2FIMG_0001.JPG'],
    ['/photos/day one/#1 ü.jpg', 'asset://localhost/%2Fphotos%2Fday%20one%2F%231%20%C3%BC.jpg'],
    ['/a/100%?.jpg', 'asset://localhost/%2Fa%2F100%25%3F.jpg'],
  ])('encodes %s as one path segment', (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });
});
