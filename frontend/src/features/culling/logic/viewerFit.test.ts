import { describe, expect, it } from 'vitest';
import { photo } from '../../../testing/records';
import { viewerSource } from './imageSource';
import { fitFor, grownFit, useViewerFit } from './viewerFit';

describe('the rendition size of the viewer', () => {
  it.each([
    ['device pixels at ratio 1, rounded up to the step', 1600, 1000, 1, { width: 1600, height: 1024 }],
    ['twice the CSS size at ratio 2', 1600, 1000, 2, { width: 3200, height: 2048 }],
    ['a fractional ratio and size', 1279.5, 719.2, 1.25, { width: 1600, height: 960 }],
    ['a size one pixel past a step takes the next step', 1025, 64, 1, { width: 1088, height: 64 }],
    ['a tiny viewer still asks for one step', 10, 3, 1, { width: 64, height: 64 }],
    ['an unusable ratio counts as 1', 1600, 1000, 0, { width: 1600, height: 1024 }],
    ['never past what the shell makes', 20000, 9000, 2, { width: 16384, height: 16384 }],
    ['nothing for a viewer with no area', 0, 1000, 1, null],
    ['nothing for a viewer not laid out', Number.NaN, 1000, 1, null],
  ])('%s', (_, width, height, ratio, expected) => {
    expect(fitFor(width, height, ratio)).toEqual(expected);
  });

  it('keeps the same size through a resize by a few pixels', () => {
    expect(fitFor(1590, 1000, 1)).toEqual(fitFor(1600, 1010, 1));
  });

  it.each([
    ['a narrower viewer (the info panel pinned) keeps the pictures it has', { width: 1600, height: 1024 }, { width: 1280, height: 1024 }, { width: 1600, height: 1024 }],
    ['a larger viewer asks for larger ones', { width: 1600, height: 1024 }, { width: 1920, height: 1088 }, { width: 1920, height: 1088 }],
    ['each side grows on its own', { width: 1600, height: 1024 }, { width: 1280, height: 1280 }, { width: 1600, height: 1280 }],
    ['the first measure is taken as it is', null, { width: 640, height: 512 }, { width: 640, height: 512 }],
  ])('%s', (_, current, measured, expected) => {
    expect(grownFit(current, measured)).toEqual(expected);
  });
});

describe("the viewer's rendition size as the viewer measures itself", () => {
  it('takes the first measure as it is, then keeps through narrowing and grows with widening', () => {
    useViewerFit.setState({ fit: { width: 1920, height: 1088 }, measured: false });
    const measure = (width: number, height: number) => {
      useViewerFit.getState().setFit({ width, height });
      return useViewerFit.getState().fit;
    };
    expect(measure(1600, 960)).toEqual({ width: 1600, height: 960 });
    expect(measure(1280, 960)).toEqual({ width: 1600, height: 960 });
    expect(measure(1792, 1024)).toEqual({ width: 1792, height: 1024 });
  });
});

describe("the viewer's address of a photo", () => {
  const fit = { width: 1664, height: 1088 };
  it.each([
    ['asks for the preview fitted', photo('a', { previewCachePath: '/c/p 1.jpg' }), fit, 'asset://localhost/%2Fc%2Fp%201.jpg?fit=1664x1088'],
    ['asks for a JPEG without preview fitted', photo('a'), fit, 'asset://localhost/%2Fphotos%2Fa.jpg?fit=1664x1088'],
    ['without a size, the preview itself', photo('a', { previewCachePath: '/c/p.jpg' }), null, 'asset://localhost/%2Fc%2Fp.jpg'],
    ['a client photo shows its web copy as it is', photo('a', { remotePreviewUrl: 'https://p.example/1.jpg', previewCachePath: '/c/w.jpg' }), fit, `asset://localhost/${encodeURIComponent('/c/w.jpg')}`],
    ['nothing for a RAW file without preview', photo('r', { mediaType: 'raw', absolutePath: '/p/r.cr3' }), fit, null],
  ])('%s', (_, asset, size, expected) => {
    expect(viewerSource(asset, size)).toBe(expected);
  });

  it('changes with the device-pixel ratio, so the new size is asked for', () => {
    const asset = photo('a', { previewCachePath: '/c/p.jpg' });
    expect(viewerSource(asset, fitFor(800, 600, 1))).not.toBe(viewerSource(asset, fitFor(800, 600, 2)));
  });
});
