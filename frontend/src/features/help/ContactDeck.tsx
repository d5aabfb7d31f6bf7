// The contact cards in one of three layouts: a list, a two-column grid, or
// a stack whose top card is dragged or flicked sideways to turn the deck.
import { useRef, useState, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { touchFirst } from '../../lib/pointer';
import type { ContactCard } from './contacts';
import { swipeStep, turnDeck } from './swipe';

export type DeckLayout = 'list' | 'grid' | 'stack';

export interface ContactDeckProps {
  cards: ContactCard[];
  layout: DeckLayout;
  onOpen(card: ContactCard): void;
}

function CardFace({ card, lines }: { card: ContactCard; lines: 1 | 2 }) {
  const { t } = useTranslation();
  const { Icon } = card;
  return (
    <>
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-brand-muted text-brand">
        <Icon className="h-5 w-5" aria-hidden />
      </span>
      <span className="min-w-0 flex-1 text-left">
        <span className="block text-sm font-bold text-ink">{t(card.title)}</span>
        <span className={`block text-xs text-ink-secondary ${lines === 1 ? 'truncate' : 'line-clamp-2'}`}>
          {t(card.description)}
        </span>
      </span>
    </>
  );
}

const CARD_CLASS =
  'flex items-center gap-3 rounded-xl border border-line bg-panel p-4 transition-colors duration-standard ease-standard hover:border-line-hover';

/** Offset in pixels and tilt in degrees of each card below the top one. */
const STACK_OFFSET_PX = 8;
const STACK_TILT_DEG = 2;

function Stack({ cards, onOpen }: Omit<ContactDeckProps, 'layout'>) {
  const { t } = useTranslation();
  const [top, setTop] = useState(0);
  const [dragX, setDragX] = useState(0);
  const drag = useRef<{ startX: number; lastX: number; lastTime: number; speed: number; moved: boolean } | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { startX: event.clientX, lastX: event.clientX, lastTime: event.timeStamp, speed: 0, moved: false };
  };
  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const state = drag.current;
    if (!state) return;
    const elapsed = event.timeStamp - state.lastTime;
    if (elapsed > 0) state.speed = (event.clientX - state.lastX) / elapsed;
    state.lastX = event.clientX;
    state.lastTime = event.timeStamp;
    const dx = event.clientX - state.startX;
    if (Math.abs(dx) > 3) state.moved = true;
    setDragX(dx);
  };
  const onPointerUp = (event: PointerEvent<HTMLButtonElement>) => {
    const state = drag.current;
    drag.current = null;
    setDragX(0);
    if (!state) return;
    const step = swipeStep(event.clientX - state.startX, state.speed);
    if (step !== 0) setTop((index) => turnDeck(index, step, cards.length));
    else if (!state.moved) onOpen(cards[top]!);
  };

  const order = cards.map((_, depth) => turnDeck(top, depth, cards.length));
  return (
    <div className="flex flex-col items-center gap-6">
      <div className="relative h-40 w-80">
        {order
          .map((index, depth) => ({ card: cards[index]!, depth }))
          .reverse()
          .map(({ card, depth }) => (
            <button
              key={card.id}
              type="button"
              data-testid="stack-card"
              data-depth={depth}
              tabIndex={depth === 0 ? 0 : -1}
              aria-hidden={depth !== 0}
              onPointerDown={depth === 0 ? onPointerDown : undefined}
              onPointerMove={depth === 0 ? onPointerMove : undefined}
              onPointerUp={depth === 0 ? onPointerUp : undefined}
              onPointerCancel={depth === 0 ? () => ((drag.current = null), setDragX(0)) : undefined}
              onKeyDown={depth === 0 ? (event) => event.key === 'Enter' && onOpen(card) : undefined}
              className={`${CARD_CLASS} absolute inset-x-0 top-0 h-32 touch-none flex-col !items-start`}
              style={{
                transform: `translate(${depth * STACK_OFFSET_PX + (depth === 0 ? dragX : 0)}px, ${
                  depth * STACK_OFFSET_PX
                }px) rotate(${depth * STACK_TILT_DEG}deg)`,
                transition:
                  depth === 0 && dragX !== 0 ? 'none' : 'transform var(--transition-duration) var(--transition-easing)',
                zIndex: cards.length - depth,
              }}
            >
              <span className="flex w-full items-center gap-3">
                <CardFace card={card} lines={1} />
              </span>
              {depth === 0 && <span className="mt-auto text-[11px] text-ink-muted">{t(touchFirst() ? 'help.contact.swipeHint' : 'help.contact.dragHint')}</span>}
            </button>
          ))}
      </div>
      <div className="flex gap-2">
        {cards.map((card, index) => (
          <button
            key={card.id}
            type="button"
            aria-label={t(card.title)}
            aria-current={index === top}
            onClick={() => setTop(index)}
            className={`h-2 w-2 rounded-full ${index === top ? 'bg-brand' : 'bg-ink-muted'}`}
          />
        ))}
      </div>
    </div>
  );
}

export function ContactDeck({ cards, layout, onOpen }: ContactDeckProps) {
  if (layout === 'stack') return <Stack cards={cards} onOpen={onOpen} />;
  return (
    <div data-testid={`deck-${layout}`} className={layout === 'grid' ? 'grid grid-cols-2 gap-3' : 'flex flex-col gap-3'}>
      {cards.map((card) => (
        <button key={card.id} type="button" onClick={() => onOpen(card)} className={CARD_CLASS}>
          <CardFace card={card} lines={layout === 'grid' ? 2 : 1} />
        </button>
      ))}
    </div>
  );
}
