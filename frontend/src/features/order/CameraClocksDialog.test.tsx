import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../bridge';
import { toast } from '../../components/toast';
import type { CameraBody } from '../../records/library';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { CameraClocksDialog } from './CameraClocksDialog';
import { useCameraClocksStore } from './cameraClocksStore';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const BODIES: CameraBody[] = [
  { cameraBody: 'Canon EOS R5 #0123', frameCount: 120, shiftSeconds: 0 },
  { cameraBody: 'Sony ILCE-7M4', frameCount: 1, shiftSeconds: -3723 },
];

let client: QueryClient;
let answers: Answers;
const shifts = () => vi.mocked(invoke).mock.calls.filter(([command]) => command === 'set_camera_clock_shift').map(([, args]) => args);

async function open() {
  useCameraClocksStore.getState().openFor('f1');
  renderWithProviders(
    <QueryClientProvider client={client}>
      <CameraClocksDialog />
    </QueryClientProvider>,
  );
  await screen.findByText('Canon EOS R5 #0123');
  return screen.getAllByTestId('camera-clock');
}

function type(row: HTMLElement, fields: Partial<Record<'Hours' | 'Minutes' | 'Seconds' | 'Direction', string>>) {
  for (const [label, value] of Object.entries(fields)) fireEvent.change(within(row).getByLabelText(label), { target: { value } });
}

beforeEach(() => {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  answers = { list_camera_bodies: () => BODIES, set_camera_clock_shift: () => null };
  answerCommands(vi.mocked(invoke), answers);
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
  useCameraClocksStore.getState().close();
});

describe('the camera clocks dialog', () => {
  it('lists each camera with its photos and its shift', async () => {
    const [canon, sony] = await open();
    expect(canon!.textContent).toContain('120 photos');
    expect(sony!.textContent).toContain('1 photo');
    const shown = (row: HTMLElement) =>
      ['Direction', 'Hours', 'Minutes', 'Seconds'].map((label) => (within(row).getByLabelText(label) as HTMLInputElement).value);
    expect(shown(canon!)).toEqual(['+', '0', '0', '0']);
    expect(shown(sony!)).toEqual(['-', '1', '2', '3']);
    expect(vi.mocked(invoke)).toHaveBeenCalledWith('list_camera_bodies', { folderId: 'f1' });
  });

  it('stores the changed shifts only, then reads the cameras and the folder lists again', async () => {
    client.setQueryData(['assets', 'list', 'f1', 'all'], []);
    const [canon] = await open();
    type(canon!, { Direction: '-', Hours: '2', Minutes: '30' });
    fireEvent.click(screen.getByTestId('apply-camera-clocks'));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Camera clocks applied'));
    expect(shifts()).toEqual([{ folderId: 'f1', cameraBody: 'Canon EOS R5 #0123', shiftSeconds: -9000 }]);
    expect(useCameraClocksStore.getState().folderId).toBeNull();
    expect(client.getQueryState(['assets', 'list', 'f1', 'all'])?.isInvalidated).toBe(true);
  });

  it.each([
    [{ Hours: 'two' }, 'Hours, minutes and seconds must be whole numbers.'],
    [{ Minutes: '75' }, 'Minutes and seconds must be below 60.'],
    [{ Hours: '49' }, 'A clock shift can be at most 48 hours.'],
  ])('refuses %o with a message and stores nothing', async (typed, message) => {
    const [canon] = await open();
    type(canon!, { Seconds: '5' });
    const [, sony] = screen.getAllByTestId('camera-clock');
    type(sony!, typed);
    fireEvent.click(screen.getByTestId('apply-camera-clocks'));
    expect(within(sony!).getByRole('alert').textContent).toBe(message);
    expect(within(canon!).queryByRole('alert')).toBeNull();
    expect(shifts()).toEqual([]);
    expect(useCameraClocksStore.getState().folderId).toBe('f1');
  });

  it('tells a shift the back end refused and stays open', async () => {
    answers.set_camera_clock_shift = () => {
      throw 'Failed to store clock shift: disk I/O error';
    };
    const [canon] = await open();
    type(canon!, { Hours: '1' });
    fireEvent.click(screen.getByTestId('apply-camera-clocks'));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Cannot store the clock shift', {
        description: 'Failed to store clock shift: disk I/O error',
      }),
    );
    expect(useCameraClocksStore.getState().folderId).toBe('f1');
  });

  it('forgets what was typed and not applied when it is opened again', async () => {
    const [canon] = await open();
    type(canon!, { Hours: '5' });
    fireEvent.click(screen.getAllByRole('button', { name: 'Cancel' })[0]!);
    await waitFor(() => expect(screen.queryByTestId('camera-clocks-dialog')).toBeNull());
    useCameraClocksStore.getState().openFor('f1');
    const [again] = await screen.findAllByTestId('camera-clock');
    expect((within(again!).getByLabelText('Hours') as HTMLInputElement).value).toBe('0');
    expect(shifts()).toEqual([]);
  });

  it('says so when no photo names its camera', async () => {
    answers.list_camera_bodies = () => [];
    useCameraClocksStore.getState().openFor('f1');
    renderWithProviders(
      <QueryClientProvider client={client}>
        <CameraClocksDialog />
      </QueryClientProvider>,
    );
    expect(await screen.findByText("No photo of this folder names its camera yet.")).toBeTruthy();
    expect((screen.getByTestId('apply-camera-clocks') as HTMLButtonElement).disabled).toBe(true);
  });
});
