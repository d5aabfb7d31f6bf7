// "comments.csv": what the clients said about their picks, one row per photo
// and person, written beside the exported originals. The text is CSV as
// spreadsheets read it: quoted where needed, CRLF line ends, UTF-8 with a
// byte-order mark, and no cell a spreadsheet would run as a formula.
import type { StoredSelectionRecord } from '../../../records/proofing';
import { selectionComments, selectionPeople, type Person } from '../../../stores/photoNotes';

/** The file's name in the export folder. */
export const COMMENTS_FILE_NAME = 'comments.csv';

const HEADER = ['file name', 'person', 'pick', 'not sure', 'comment'];
const BOM = '\uFEFF';

/** `value` as one CSV cell: a leading formula character defused with "'", then quoted when it holds a comma, quote or line break. */
export function csvCell(value: string): string {
  const safe = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
  return /[",\r\n]/.test(safe) ? `"${safe.replaceAll('"', '""')}"` : safe;
}

/** `rows` as CSV text with CRLF line ends, starting with the byte-order mark. */
export function csvText(rows: readonly (readonly string[])[]): string {
  return BOM + rows.map((row) => row.map(csvCell).join(',') + '\r\n').join('');
}

const yesNo = (value: boolean) => (value ? 'yes' : 'no');

/**
 * The rows of comments.csv for `selection`, header first: for each photo (the
 * picks in order, then photos only commented on), one row per person who
 * picked it, marked it "not sure" or commented on it. A person's comments on
 * one photo share a cell, one a line. `fileName` names a photo of the
 * service by its id (the exported file's name, say); photos it does not
 * know keep the name they have online, or none.
 */
export function commentRows(
  selection: Pick<StoredSelectionRecord, 'photos' | 'people' | 'comments'>,
  fileName: (photoId: string) => string | undefined = () => undefined,
): string[][] {
  const people = selectionPeople(selection);
  const comments = selectionComments(selection);
  const onlineName = new Map(selection.photos.map((photo) => [photo.id, photo.fileName]));
  const photoIds = [...new Set([...selection.photos.map((photo) => photo.id), ...comments.map((comment) => comment.photoId)])];

  const rows = [HEADER];
  for (const photoId of photoIds) {
    const name = fileName(photoId) ?? onlineName.get(photoId) ?? '';
    const said = comments.filter((comment) => comment.photoId === photoId);
    const persons: Person[] = [
      ...people.filter((person) => person.photoIds.includes(photoId) || person.unsureIds.includes(photoId)).map((person) => person.name),
      ...said.map((comment) => comment.person),
    ];
    for (const person of new Set(persons)) {
      const own = people.find((entry) => entry.name === person);
      rows.push([
        name,
        person ?? '',
        yesNo(own?.photoIds.includes(photoId) ?? false),
        yesNo(own?.unsureIds.includes(photoId) ?? false),
        said.filter((comment) => comment.person === person).map((comment) => comment.text).join('\n'),
      ]);
    }
  }
  return rows;
}
