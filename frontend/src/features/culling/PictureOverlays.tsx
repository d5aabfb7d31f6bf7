// The overlays drawn over a photo, each filling the box of the picture it
// lies on: the focus overlay (the sharp tiles tinted, the camera's AF point
// framed) and the clipping overlay (highlights at the top of the range
// tinted red, shadows at the bottom tinted blue, blinking). The clipping is
// found by an SVG filter over the very picture shown, so it needs no pixels
// from the core.
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { analysisQuery } from '../../queries/analysis';
import { useOverlayStore } from '../../stores/overlays';
import { orientedArea, orientedGrid, sharpTiles } from './logic/analysisDisplay';
import { useBlurryBelow } from './useBlurryBelow';

/** The share of the range at each end that counts as clipped: about 250–255 and 0–5 of 255. */
const CLIP_STEPS = 50;
const FILTER_ID = 'clipping-filter';
/** A transfer table that keeps only the top step of the range. */
const TOP_STEP = Array.from({ length: CLIP_STEPS }, (_, at) => (at === CLIP_STEPS - 1 ? 1 : 0)).join(' ');

/** The filter the clipping overlay uses; drawn once in the page. */
export function ClippingFilter() {
  return (
    <svg aria-hidden width="0" height="0" className="absolute">
      {/* The region is the picture's own box: beyond it nothing is clipped. */}
      <filter id={FILTER_ID} colorInterpolationFilters="sRGB" x="0" y="0" width="1" height="1">
        {/* Red, as opaque as the luminance; only the top step stays. */}
        <feColorMatrix in="SourceGraphic" type="matrix" values="0 0 0 0 1  0 0 0 0 0  0 0 0 0 0  0.2126 0.7152 0.0722 0 0" result="luma" />
        <feComponentTransfer in="luma" result="high">
          <feFuncA type="discrete" tableValues={TOP_STEP} />
        </feComponentTransfer>
        {/* Blue, as opaque as the darkness; only the bottom step stays. */}
        <feColorMatrix in="SourceGraphic" type="matrix" values="0 0 0 0 0.1  0 0 0 0 0.4  0 0 0 0 1  -0.2126 -0.7152 -0.0722 0 1" result="dark" />
        <feComponentTransfer in="dark" result="low">
          <feFuncA type="discrete" tableValues={TOP_STEP} />
        </feComponentTransfer>
        <feMerge result="both">
          <feMergeNode in="high" />
          <feMergeNode in="low" />
        </feMerge>
        <feComposite in="both" in2="SourceAlpha" operator="in" />
      </filter>
    </svg>
  );
}

/** The clipping overlay over a picture of `source`, laid out by `className` like the picture; nothing while it is off. */
export function ClippingOverlay({ source, className }: { source: string; className: string }) {
  const on = useOverlayStore((state) => state.clipping);
  if (!on) return null;
  return (
    <img
      data-testid="clipping-overlay"
      src={source}
      alt=""
      aria-hidden
      draggable={false}
      className={`pointer-events-none animate-pulse ${className}`}
      style={{ filter: `url(#${FILTER_ID})` }}
    />
  );
}

const SHARP_TILE = { background: 'rgba(34, 197, 94, 0.3)', boxShadow: 'inset 0 0 0 1px rgba(34, 197, 94, 0.7)' };

/**
 * The focus overlay of the photo `assetId` over the box of its picture,
 * turned like the picture by `orientation`; nothing while it is off or before the analysis.
 */
export function FocusOverlay({ assetId, orientation }: { assetId: string; orientation: number }) {
  const { t } = useTranslation();
  const on = useOverlayStore((state) => state.focus);
  const { data: analysis } = useQuery({ ...analysisQuery(assetId), enabled: on });
  const blurryBelow = useBlurryBelow();
  if (!on) return null;
  const sharpness = analysis?.sharpness;
  const grid = sharpness && orientedGrid({ columns: sharpness.columns, rows: sharpness.rows, cells: sharpTiles(analysis, blurryBelow) }, orientation);
  const area = analysis?.focusArea && orientedArea(analysis.focusArea, orientation);
  return (
    <div data-testid="focus-overlay" className="pointer-events-none absolute inset-0">
      {grid && (
        <div
          className="grid h-full w-full"
          style={{ gridTemplateColumns: `repeat(${grid.columns}, 1fr)`, gridTemplateRows: `repeat(${grid.rows}, 1fr)` }}
        >
          {grid.cells.map((sharp, at) => (
            <div key={at} data-testid={sharp ? 'sharp-tile' : undefined} style={sharp ? SHARP_TILE : undefined} />
          ))}
        </div>
      )}
      {area && (
        <div
          data-testid="af-point"
          title={t('analysis.afPoint')}
          className="absolute border-2 border-maybe"
          style={{ left: `${area.left * 100}%`, top: `${area.top * 100}%`, width: `${area.width * 100}%`, height: `${area.height * 100}%` }}
        />
      )}
    </div>
  );
}
