import { describe, expect, it } from 'vitest';
import { clientPhotoExtension, clientSubstituteAssets, isClientAsset } from './clientAssets';

describe('the stand-ins for a client\'s picks', () => {
  it.each([
    ['IMG_1.JPG', 'jpg'],
    ['a.b.Png', 'png'],
    ['noextension', 'jpg'],
    ['trailing.', 'jpg'],
  ])('%s has the extension %s', (name, extension) => {
    expect(clientPhotoExtension(name)).toBe(extension);
  });

  it('are rated keep, ready, and point at the remote preview', () => {
    const now = new Date('2026-12-15T10:00:00.000Z');
    const [asset] = clientSubstituteAssets('f1', [{ id: 'ph9', fileName: 'DSC_9.NEF', previewUrl: 'https://proof.example/m/9.jpg' }], now);
    expect(asset).toEqual({
      id: 'client:ph9',
      folderId: 'f1',
      absolutePath: 'https://proof.example/m/9.jpg',
      normalizedPath: 'https://proof.example/m/9.jpg',
      fileName: 'DSC_9.NEF',
      extension: 'nef',
      mediaType: 'jpeg',
      fileSize: 0,
      modifiedAt: '2026-12-15T10:00:00.000Z',
      ratingTag: 'keep',
      previewStatus: 'ready',
      remotePreviewUrl: 'https://proof.example/m/9.jpg',
    });
    expect(isClientAsset(asset!)).toBe(true);
    expect(isClientAsset({ id: 'a1' })).toBe(false);
  });
});
