import { Heart } from './Heart';
import { type Language, text } from './texts';

interface Props {
  language: Language;
  fileName: string;
  picked: boolean;
  large?: boolean;
  onToggle(): void;
}

// A toggle button that picks or unpicks one photo; its name says which photo.
export function PickButton({ language, fileName, picked, large, onToggle }: Props) {
  return (
    <button
      type="button"
      class={`pick${picked ? ' is-picked' : ''}${large ? ' large' : ''}`}
      aria-pressed={picked}
      aria-label={text(language, picked ? 'pick.remove' : 'pick.add', { name: fileName })}
      onClick={onToggle}
    >
      <Heart filled={picked} />
      {large && <span>{text(language, picked ? 'pick.picked' : 'pick.pick')}</span>}
    </button>
  );
}
