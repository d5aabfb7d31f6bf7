// The strip of thumbnails under the viewer. Only the cells in view plus ten
// on each side are drawn; spacers keep the scroll width of the whole list.
import { useCallback, useEffect, useRef, useState, type WheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';
import { FilmstripCell } from './FilmstripCell';
import { CELL_STEP, centredScroll, visibleRange } from './logic/filmstripWindow';

export function Filmstrip() {
  const { t } = useTranslation();
  const ids = useCullingStore((state) => state.assetIds);
  const map = useCullingStore((state) => state.assetMap);
  const index = useCullingStore((state) => state.currentAssetIndex);
  const goToIndex = useCullingStore((state) => state.goToIndex);
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollLeft, setScrollLeft] = useState(0);
  const [width, setWidth] = useState(800);

  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    setScrollLeft(element.scrollLeft);
    if (element.clientWidth > 0) setWidth(element.clientWidth);
  }, []);

  useEffect(() => {
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);

  useEffect(() => {
    scroller.current?.scrollTo?.({ left: centredScroll(index, width), behavior: 'smooth' });
  }, [index, ids.length, width]);

  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    if (Math.abs(event.deltaY) > Math.abs(event.deltaX) && scroller.current) scroller.current.scrollLeft += event.deltaY;
  };

  if (ids.length === 0)
    return (
      <div data-testid="filmstrip" className="flex h-filmstrip shrink-0 items-center justify-center text-xs text-ink-muted">
        {t('filmstrip.noThumbnails')}
      </div>
    );

  const [start, end] = visibleRange(scrollLeft, width, ids.length);
  return (
    <div
      ref={scroller}
      data-testid="filmstrip"
      onScroll={measure}
      onWheel={onWheel}
      className="flex h-filmstrip shrink-0 items-center overflow-x-auto overflow-y-hidden"
    >
      <div style={{ width: start * CELL_STEP, flexShrink: 0 }} aria-hidden />
      {ids.slice(start, end).map((id, offset) => (
        <FilmstripCell
          key={id}
          asset={map.get(id)}
          index={start + offset}
          current={start + offset === index}
          onSelect={goToIndex}
        />
      ))}
      <div style={{ width: (ids.length - end) * CELL_STEP, flexShrink: 0 }} aria-hidden />
    </div>
  );
}
