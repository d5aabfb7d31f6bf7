// The info panel's part on the clients' say about the current photo: who
// picked it, who marked it "not sure", and their comments (shown as text).
import { useTranslation } from 'react-i18next';
import type { PhotoAsset } from '../../records/library';
import { useClientSelectionStore } from '../../stores/clientSelection';
import type { Person } from '../../stores/photoNotes';

/** The clients' notes on `asset` when its folder has a synced selection that mentions it; nothing otherwise. */
export function ClientNotes({ asset }: { asset: Pick<PhotoAsset, 'id' | 'folderId'> | null }) {
  const { t } = useTranslation();
  const note = useClientSelectionStore((state) => (asset ? state.notesByFolderId[asset.folderId]?.get(asset.id) : undefined));
  if (!note) return null;
  const name = (person: Person) => person ?? t('proofing.unnamedClient');
  // One mark a person: a pick, or "not sure" (besides a pick or on its own).
  const marks = [
    ...note.pickedBy.map((person) => ({ person, unsure: note.unsureBy.includes(person) })),
    ...note.unsureBy.filter((person) => !note.pickedBy.includes(person)).map((person) => ({ person, unsure: true })),
  ];
  const named = note.pickedBy.some((person) => person !== null) || note.unsureBy.length > 0;
  return (
    <div data-testid="client-notes" className="space-y-2 rounded-md border border-line p-3 font-sans">
      <div className="text-[10px] uppercase tracking-wider text-ink-muted">{t('proofing.clientNotes')}</div>
      {named && (
        <ul data-testid="client-pickers" aria-label={t('proofing.pickedBy')} className="flex flex-wrap gap-1">
          {marks.map(({ person, unsure }, index) => (
            <li key={index} className={`rounded px-1.5 ${unsure ? 'bg-maybe/15 text-maybe' : 'bg-keep/15 text-keep'}`}>
              {unsure ? `${name(person)} · ${t('proofing.notSure')}` : name(person)}
            </li>
          ))}
        </ul>
      )}
      {note.comments.length > 0 && (
        <ul data-testid="client-comments" className="space-y-1">
          {note.comments.map((comment, index) => (
            <li key={index} className="whitespace-pre-wrap break-words text-ink">
              <span className="font-semibold">{name(comment.person)}</span>
              {`: ${comment.text}`}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
