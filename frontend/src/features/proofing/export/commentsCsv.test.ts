import { describe, expect, it } from 'vitest';
import type { StoredSelectionRecord } from '../../../records/proofing';
import { commentRows, csvCell, csvText } from './commentsCsv';

describe('a CSV cell', () => {
  it.each([
    ['plain', 'IMG_1.NEF', 'IMG_1.NEF'],
    ['a comma', 'warmer, please', '"warmer, please"'],
    ['quotes doubled', 'the "good" one', '"the ""good"" one"'],
    ['a line break', 'first\nsecond', '"first\nsecond"'],
    ['a CRLF', 'first\r\nsecond', '"first\r\nsecond"'],
    ['a formula', '=HYPERLINK("x")', `"'=HYPERLINK(""x"")"`],
    ['a plus', '+1 for this', "'+1 for this"],
    ['a minus', '-crop the left', "'-crop the left"],
    ['an at sign', '@Anna', "'@Anna"],
    ['a leading tab', '\tindent', "'\tindent"],
    ['a leading CR', '\rtext', `"'\rtext"`],
    ['a sign inside', 'a=b, c+d', '"a=b, c+d"'],
    ['Chinese', '张伟:很好', '张伟:很好'],
    ['empty', '', ''],
  ])('%s', (_case, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });

  it('joins rows with CRLF after a byte-order mark', () => {
    expect(csvText([['a', 'b'], ['李娜', 'x,y']])).toBe('\uFEFFa,b\r\n李娜,"x,y"\r\n');
  });
});

const photo = (id: string, fileName: string) => ({ id, fileName, previewUrl: `https://proof.example/${id}` });

describe('the rows of comments.csv', () => {
  const selection: Pick<StoredSelectionRecord, 'photos' | 'people' | 'comments'> = {
    photos: [photo('p1', 'IMG_1.jpg'), photo('p2', 'IMG_2.jpg')],
    people: [
      { name: 'Anna', photoIds: ['p1'], unsureIds: ['p2'] },
      { name: '王芳', photoIds: ['p1', 'p2'], unsureIds: [] },
    ],
    comments: [
      { photoId: 'p1', person: 'Anna', text: 'Print this one' },
      { photoId: 'p1', person: 'Anna', text: 'and a small one' },
      { photoId: 'p3', person: '王芳', text: 'Why not this?' },
      { photoId: 'p2', person: null, text: 'lovely' },
    ],
  };

  it('has one row per photo and person, picks and "not sure" marks as yes/no, and comments on unpicked photos', () => {
    const exported = new Map([['p1', 'IMG_1.NEF']]);
    expect(commentRows(selection, (id) => exported.get(id))).toEqual([
      ['file name', 'person', 'pick', 'not sure', 'comment'],
      ['IMG_1.NEF', 'Anna', 'yes', 'no', 'Print this one\nand a small one'],
      ['IMG_1.NEF', '王芳', 'yes', 'no', ''],
      ['IMG_2.jpg', 'Anna', 'no', 'yes', ''],
      ['IMG_2.jpg', '王芳', 'yes', 'no', ''],
      ['IMG_2.jpg', '', 'no', 'no', 'lovely'],
      ['', '王芳', 'no', 'no', 'Why not this?'],
    ]);
  });

  it('counts a selection without people as one unnamed client who picked every photo', () => {
    const rows = commentRows({ photos: [photo('p1', 'A.jpg')], comments: [{ photoId: 'p1', person: null, text: 'yes!' }] });
    expect(rows.slice(1)).toEqual([['A.jpg', '', 'yes', 'no', 'yes!']]);
  });
});
