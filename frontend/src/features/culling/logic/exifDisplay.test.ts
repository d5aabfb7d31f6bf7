import { describe, expect, it } from 'vitest';
import { apertureText, bodyText, displayText, focalLengthText, shutterText } from './exifDisplay';
import { opticalMetrics } from './formatting';

describe('EXIF text values as shown', () => {
  it.each([
    ['quoted', '"Canon"', 'Canon'],
    ['a trailing empty string', '"Canon", ""', 'Canon'],
    ['padding spaces', '"NIKON CORPORATION   "', 'NIKON CORPORATION'],
    ['padding spaces then an empty string', '"FUJIFILM ", ""', 'FUJIFILM'],
    ['escaped quote and backslash', '"a \\"b\\" \\\\c"', 'a "b" \\c'],
    ['UTF-8 bytes escaped one by one', '"Objektiv \\xc3\\xa4"', 'Objektiv ä'],
    ['several strings', '"A", "B"', 'A, B'],
    ['only empty strings', '"", ""', null],
    ['not quoted (a number type)', ' 1, 2 ', '1, 2'],
    ['an unclosed quote', '"Canon', '"Canon'],
    ['null', null, null],
  ])('%s', (_, stored, shown) => {
    expect(displayText(stored)).toBe(shown);
  });

  it.each([
    ['model starting with the maker', '"Canon"', '"Canon EOS R5"', 'Canon EOS R5'],
    ['model starting with the maker’s first word', '"NIKON CORPORATION"', '"NIKON Z 6_2"', 'NIKON Z 6_2'],
    ['maker in another case', '"SONY"', '"Sony ILCE-7M4"', 'Sony ILCE-7M4'],
    ['model without the maker', '"FUJIFILM"', '"X-T5"', 'FUJIFILM X-T5'],
    ['maker only a prefix of a word', '"Leica"', '"LeicaQ"', 'Leica LeicaQ'],
    ['padded maker with a trailing empty string', '"OLYMPUS IMAGING CORP.  ", ""', '"E-M1MarkII"', 'OLYMPUS IMAGING CORP. E-M1MarkII'],
    ['model only', null, '"X100V"', 'X100V'],
    ['maker only', '"Canon"', '""', 'Canon'],
    ['neither', null, null, null],
  ])('body: %s', (_, make, model, shown) => {
    expect(bodyText(make, model)).toBe(shown);
  });
});

describe('EXIF numbers as shown', () => {
  it.each([
    ['1/14.999925', '1/15'],
    ['1/114.025', '1/114'],
    ['1/250', '1/250'],
    ['1/8000', '1/8000'],
    ['1/4', '1/4'],
    ['1/3', '0.3 s'],
    ['1/2', '0.5 s'],
    ['4', '4 s'],
    ['2.5', '2.5 s'],
    ['10/1250', '1/125'],
    ['0/1', '0/1'],
    ['inf', 'inf'],
    [' ', null],
  ])('shutter %j reads %j', (stored, shown) => {
    expect(shutterText(stored)).toBe(shown);
  });

  it.each([
    ['2.8', 'f/2.8'],
    ['2.7999999999999998', 'f/2.8'],
    ['1.4142135623730951', 'f/1.4'],
    ['8', 'f/8'],
    ['0', null],
    ['NaN', null],
    [null, null],
  ])('aperture %j reads %j', (stored, shown) => {
    expect(apertureText(stored)).toBe(shown);
  });

  it.each([
    ['50', '50 mm'],
    ['23.5', '24 mm'],
    ['18.3', '18 mm'],
    ['0', null],
    ['50mm', '50mm'],
    [null, null],
  ])('focal length %j reads %j', (stored, shown) => {
    expect(focalLengthText(stored)).toBe(shown);
  });

  it('the optical metrics line joins the values present', () => {
    expect(
      opticalMetrics({ assetId: 'a', shutterSpeed: '1/14.999925', aperture: '2.8', iso: 400, focalLength: '35' }),
    ).toBe('1/15 · f/2.8 · ISO 400 · 35 mm');
    expect(opticalMetrics({ assetId: 'a', aperture: '0', focalLength: '0' })).toBe('—');
  });
});
