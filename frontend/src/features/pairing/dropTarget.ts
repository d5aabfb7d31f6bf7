// Hit testing of a drag against the two folder zones. The shell reports
// pointer positions in physical pixels; the zones' rectangles are in page
// coordinates.
import type { PhysicalPosition } from '../../bridge';
import type { FolderZone } from '../../stores/pairing';

export interface ZoneRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The position in page coordinates: divided by the device-pixel ratio (1 when none is given). */
export function toPagePoint(position: PhysicalPosition, devicePixelRatio: number | undefined): PhysicalPosition {
  const ratio = devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { x: position.x / ratio, y: position.y / ratio };
}

/** Whether `point` lies in `rect`, edges included. */
export function contains(rect: ZoneRect, point: PhysicalPosition): boolean {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

/** The zone under `point`, or null (in the gap between the zones or outside both). */
export function zoneAt(point: PhysicalPosition, rects: Partial<Record<FolderZone, ZoneRect | null>>): FolderZone | null {
  for (const zone of ['raw', 'jpeg'] as const) {
    const rect = rects[zone];
    if (rect && contains(rect, point)) return zone;
  }
  return null;
}
