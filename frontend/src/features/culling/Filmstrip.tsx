// The strip of thumbnails under the viewer. Only the cells in view plus ten
// on each side are drawn; spacers keep the scroll width of the whole list.
// The strip follows the photo on screen once stepping pauses (see
// useFollowedIndex) and scrolls on its own compositor layer; new thumbnails
// come in through the thumbnail gate.
import { useCallback, useEffect, useRef, useState, type RefObject, type WheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';
import { FilmstripCell, thumbnailGate } from './FilmstripCell';
import { CELL_STEP, centredScroll, STEP_PAUSE_MS, visibleRange } from './logic/filmstripWindow';
import { slotOf, stackMarks } from './logic/stacks';
import { useShownStacks } from './useShownStacks';

/**
 * The position the strip shows as current. Repainting the strip (a new
 * current cell, a scroll, new thumbnails) costs far more than showing the
 * next photo when the thumbnails are camera-sized previews, so the strip
 * takes over the photo on screen, centres it and lets new thumbnails in
 * once stepping pauses: STEP_PAUSE_MS after the last step was painted.
 * Returns the followed position and its setter (a click shows its cell at once).
 */
function useFollowedIndex(
  index: number,
  slot: number,
  count: number,
  width: number,
  scroller: RefObject<HTMLDivElement | null>,
): [number, (position: number) => void] {
  const [followed, setFollowed] = useState(index);
  useEffect(() => {
    thumbnailGate.hold();
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        timer = setTimeout(() => {
          setFollowed(index);
          scroller.current?.scrollTo?.({ left: centredScroll(slot, width), behavior: 'smooth' });
          thumbnailGate.release();
        }, STEP_PAUSE_MS);
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [index, slot, count, width, scroller]);
  return [followed, setFollowed];
}

export function Filmstrip() {
  const { t } = useTranslation();
  const ids = useCullingStore((state) => state.assetIds);
  const map = useCullingStore((state) => state.assetMap);
  const index = useCullingStore((state) => state.currentAssetIndex);
  const goToIndex = useCullingStore((state) => state.goToIndex);
  const stacks = useShownStacks();
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollLeft, setScrollLeft] = useState(0);
  const [width, setWidth] = useState(800);

  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    setScrollLeft(element.scrollLeft);
    if (element.clientWidth > 0) setWidth(element.clientWidth);
  }, []);

  // Measured again when the scroller appears (the strip starts as "No thumbnails").
  const hasCells = ids.length > 0;
  useEffect(() => {
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure, hasCells]);

  // The strip lays out the shown photos: a folded stack takes one cell.
  const count = stacks.shown.length;
  const [followed, follow] = useFollowedIndex(index, slotOf(stacks, index), count, width, scroller);
  const select = useCallback(
    (position: number) => {
      follow(position);
      goToIndex(position);
    },
    [follow, goToIndex],
  );

  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    if (Math.abs(event.deltaY) > Math.abs(event.deltaX) && scroller.current) scroller.current.scrollLeft += event.deltaY;
  };

  if (ids.length === 0)
    return (
      <div data-testid="filmstrip" className="flex h-filmstrip shrink-0 items-center justify-center text-xs text-ink-muted">
        {t('filmstrip.noThumbnails')}
      </div>
    );

  const [start, end] = visibleRange(scrollLeft, width, count);
  return (
    <div
      ref={scroller}
      data-testid="filmstrip"
      onScroll={measure}
      onWheel={onWheel}
      className="flex h-filmstrip shrink-0 items-center overflow-x-auto overflow-y-hidden"
      style={{ willChange: 'scroll-position' }}
    >
      <div style={{ width: start * CELL_STEP, flexShrink: 0 }} aria-hidden />
      {stacks.shown.slice(start, end).map((position) => {
        const id = ids[position]!;
        return (
          <FilmstripCell
            key={id}
            asset={map.get(id)}
            index={position}
            current={position === followed}
            onSelect={select}
            {...stackMarks(stacks, id)}
          />
        );
      })}
      <div style={{ width: (count - end) * CELL_STEP, flexShrink: 0 }} aria-hidden />
    </div>
  );
}
