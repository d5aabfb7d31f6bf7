import type { Photo } from './api';
import { PickButton } from './PickButton';
import { type Language, text } from './texts';

interface Props {
  language: Language;
  photos: Photo[];
  picked: ReadonlySet<string>;
  comments?: Readonly<Record<string, string>>;
  unsure?: ReadonlySet<string>;
  readOnly?: boolean;
  onOpen?(photoId: string): void;
  onToggle?(photoId: string): void;
}

// The photos as a responsive grid of grid-sized pictures, loaded as they
// scroll into view; the file name and the visitor's comment under each. P on
// a focused cell picks it.
export function Grid({ language, photos, picked, comments = {}, unsure, readOnly, onOpen, onToggle }: Props) {
  return (
    <ul class="grid">
      {photos.map((photo) => (
        <li
          key={photo.id}
          class={`cell${picked.has(photo.id) ? ' is-picked' : ''}`}
          data-photo-id={photo.id}
          onKeyDown={(event) => {
            if (!readOnly && (event.key === 'p' || event.key === 'P')) {
              event.preventDefault();
              onToggle?.(photo.id);
            }
          }}
        >
          {readOnly ? (
            <div class="open">
              <Picture photo={photo} />
            </div>
          ) : (
            <button type="button" class="open" onClick={() => onOpen?.(photo.id)}>
              <Picture photo={photo} />
            </button>
          )}
          <span class="file-name">{photo.fileName}</span>
          {unsure?.has(photo.id) && <span class="unsure-mark">{text(language, 'unsure.label')}</span>}
          {comments[photo.id] && <span class="cell-comment">{comments[photo.id]}</span>}
          {!readOnly && (
            <PickButton
              language={language}
              fileName={photo.fileName}
              picked={picked.has(photo.id)}
              onToggle={() => onToggle?.(photo.id)}
            />
          )}
        </li>
      ))}
    </ul>
  );
}

function Picture({ photo }: { photo: Photo }) {
  return (
    <img
      src={photo.thumbnailUrl}
      alt={photo.fileName}
      width={photo.width}
      height={photo.height}
      loading="lazy"
      decoding="async"
    />
  );
}
