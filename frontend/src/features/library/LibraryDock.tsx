// The library dock on the left of the quick-select workflow: 48px
// collapsed, 240px expanded after the UI store's `leftDockExpanded`.
// Folders dropped onto it, in either layout, are imported.
import { useRef } from 'react';
import { useCullingStore } from '../../stores/culling';
import { useUiStore } from '../../stores/ui';
import { CollapsedDock } from './CollapsedDock';
import { ExpandedDock } from './ExpandedDock';
import { useDockFolders } from './useDockFolders';
import { useDragHighlight } from './useDragHighlight';
import { useFolderDrop } from './useFolderDrop';

export function LibraryDock() {
  const expanded = useUiStore((state) => state.leftDockExpanded);
  const toggle = useUiStore((state) => state.toggleLeftDock);
  const scanning = useCullingStore((state) => state.isScanning);
  const { rows, progress } = useDockFolders();
  const dock = useRef<HTMLElement>(null);
  const dragOver = useDragHighlight(dock);
  useFolderDrop(dock);
  return (
    <aside
      ref={dock}
      data-testid="library-dock"
      data-expanded={expanded}
      data-drag-over={dragOver || undefined}
      className={`shrink-0 overflow-hidden border-r bg-panel transition-[width] duration-standard ease-standard ${
        expanded ? 'w-dock-expanded' : 'w-dock-collapsed'
      } ${dragOver ? 'border-keep ring-2 ring-inset ring-keep' : 'border-line'}`}
    >
      {expanded ? (
        <ExpandedDock rows={rows} progress={progress} onCollapse={toggle} />
      ) : (
        <CollapsedDock progress={progress} scanning={scanning} onExpand={toggle} />
      )}
    </aside>
  );
}
