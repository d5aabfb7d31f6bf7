// A client selection for tests: one submitted pick of one photo, with any
// field replaced.
import type { ClientSelection } from './clientSelection';

/** A selection of project p1 ("Wedding") holding photo ph1, with `fields` over it. */
export const sampleSelection = (fields: Partial<ClientSelection> = {}): ClientSelection => ({
  projectId: 'p1',
  projectName: 'Wedding',
  status: 'open',
  selectionLimit: 5,
  submitted: true,
  photos: [{ id: 'ph1', fileName: 'A.jpg', previewUrl: 'https://proof.example/m/1' }],
  syncedAt: '2026-12-15T10:00:00.000Z',
  ...fields,
});
