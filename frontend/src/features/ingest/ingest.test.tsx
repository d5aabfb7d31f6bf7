import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import type { IngestPlan } from '../../records/ingest';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { answerCommands, type Answers } from '../../testing/scriptedCommands';
import { IngestDialog } from './IngestDialog';
import { bytesText, ingestOptions } from './ingestOptions';
import { DEFAULT_CHOICES, useIngestStore } from './ingestStore';
import { PLAN_DELAY_MS } from './usePlan';

vi.mock('../../bridge', async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));
vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));

const card = { path: '/media/EOS_DIGITAL', label: 'EOS_DIGITAL' };

describe('ingestOptions', () => {
  it.each([
    ['no source', [], DEFAULT_CHOICES],
    ['no destination', [card], DEFAULT_CHOICES],
    ['an empty folder template', [card], { ...DEFAULT_CHOICES, destination: '/photos', folderTemplate: '  ' }],
    ['an empty file template', [card], { ...DEFAULT_CHOICES, destination: '/photos', fileTemplate: '' }],
  ])('is null with %s', (_case, sources, choices) => {
    expect(ingestOptions(sources, choices)).toBeNull();
  });

  it('trims texts, leaves out an empty backup and keeps the switches', () => {
    const options = ingestOptions([card], { ...DEFAULT_CHOICES, destination: ' /photos ', jobName: ' wedding ', backup: ' ', includeVideos: true });
    expect(options).toEqual({
      sources: [card],
      destination: '/photos',
      folderTemplate: '{YYYY}/{YYYY-MM-DD} {job}',
      fileTemplate: '{name}',
      backup: null,
      jobName: 'wedding',
      skipIngested: true,
      includeVideos: true,
    });
  });

  it('gives the backup its own template, the folder template when that is empty', () => {
    const choices = { ...DEFAULT_CHOICES, destination: '/photos', backup: '/backup', folderTemplate: '{YYYY}' };
    expect(ingestOptions([card], { ...choices, backupFolderTemplate: '{job}' })).toMatchObject({ backup: '/backup', backupFolderTemplate: '{job}' });
    expect(ingestOptions([card], { ...choices, backupFolderTemplate: '' })).toMatchObject({ backupFolderTemplate: '{YYYY}' });
  });

  it.each([
    [0, '0 B'],
    [999, '999 B'],
    [14_300_000_000, '14.3 GB'],
    [612_000_000, '612 MB'],
    [20_000_000, '20 MB'],
  ])('shows %d bytes as %s', (bytes, text) => expect(bytesText(bytes)).toBe(text));
});

describe('the remembered choices', () => {
  it('come back from local storage, a value of the wrong type left at its default', async () => {
    localStorage.setItem(
      'loupewise-ingest-choices',
      JSON.stringify({ state: { choices: { destination: '/photos', jobName: 'derby', skipIngested: 'yes' } }, version: 0 }),
    );
    await useIngestStore.persist.rehydrate();
    expect(useIngestStore.getState().choices).toEqual({ ...DEFAULT_CHOICES, destination: '/photos', jobName: 'derby' });
  });

  it('keep neither the sources nor the open state', () => {
    useIngestStore.getState().openIngest(card);
    useIngestStore.getState().setChoice('jobName', 'regatta');
    const stored = JSON.parse(localStorage.getItem('loupewise-ingest-choices') ?? '{}');
    expect(stored.state).toEqual({ choices: expect.objectContaining({ jobName: 'regatta' }) });
  });
});

const plan = (overrides: Partial<IngestPlan> = {}): IngestPlan => ({
  photos: 6,
  videos: 0,
  files: 7,
  bytes: 150_000_000,
  skippedIngested: 2,
  duplicates: 1,
  videosLeftOut: 1,
  sources: [card],
  destinations: [{ path: '/photos', neededBytes: 150_000_000, freeBytes: 9_000_000_000, fits: true }],
  fits: true,
  preview: Array.from({ length: 5 }, (_, i) => ({
    source: `/media/EOS_DIGITAL/DCIM/100CANON/IMG_000${i}.CR3`,
    destination: `/photos/2027/2027-01-04 derby/IMG_000${i}.CR3`,
  })),
  problems: [],
  ...overrides,
});

describe('IngestDialog', () => {
  let services: FakeServices;
  let answers: Answers;

  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    localStorage.clear();
    useIngestStore.setState({ open: false, sources: [], choices: { ...DEFAULT_CHOICES } });
    services = fakeServices();
    setServices(services);
    answers = { plan_ingest: () => plan(), start_ingest: () => ({}) };
    answerCommands(vi.mocked(invoke), answers);
  });
  afterEach(() => {
    vi.useRealTimers();
    setServices(unavailableServices);
  });

  const openWith = async (choices = {}) => {
    useIngestStore.setState({ choices: { ...DEFAULT_CHOICES, destination: '/photos', ...choices } });
    renderWithProviders(<IngestDialog />);
    act(() => useIngestStore.getState().openIngest(card));
    await act(async () => void (await vi.advanceTimersByTimeAsync(PLAN_DELAY_MS)));
  };
  const startButton = () => screen.getByTestId('start-ingest') as HTMLButtonElement;

  it('plans the ingest and shows the counts, the space and the first five names', async () => {
    await openWith({ jobName: 'derby' });
    await waitFor(() => expect(screen.getByTestId('ingest-plan')).toBeTruthy());
    expect(vi.mocked(invoke)).toHaveBeenCalledWith('plan_ingest', {
      options: expect.objectContaining({ sources: [card], destination: '/photos', jobName: 'derby' }),
    });
    expect(screen.getByTestId('ingest-plan-counts').textContent).toBe('6 photos and 0 videos, 150 MB');
    expect(screen.getByTestId('ingest-space').textContent).toBe('/photos: 150 MB needed, 9 GB free');
    expect(screen.getByTestId('ingest-names').querySelectorAll('li')).toHaveLength(5);
    expect(startButton().disabled).toBe(false);
  });

  it('refuses to start when a destination has no room', async () => {
    answers.plan_ingest = () =>
      plan({ fits: false, destinations: [{ path: '/photos', neededBytes: 150_000_000, freeBytes: 20_000_000, fits: false }] });
    await openWith();
    await waitFor(() => expect(screen.getByTestId('ingest-space').textContent).toContain('only 20 MB free'));
    expect(startButton().disabled).toBe(true);
  });

  it('shows why no plan could be made and does not start', async () => {
    answers.plan_ingest = () => {
      throw 'The destination lies inside the source /media/EOS_DIGITAL';
    };
    await openWith();
    await waitFor(() => expect(screen.getByTestId('ingest-plan-error').textContent).toContain('inside the source'));
    expect(startButton().disabled).toBe(true);
  });

  it('asks for a new plan when a template changes, and starts with the options shown', async () => {
    await openWith();
    await waitFor(() => expect(startButton().disabled).toBe(false));
    fireEvent.change(screen.getByTestId('ingest-file-template'), { target: { value: '{YYYYMMDD}-{seq}' } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(PLAN_DELAY_MS)));
    await waitFor(() => expect(startButton().disabled).toBe(false));
    const plans = vi.mocked(invoke).mock.calls.filter(([name]) => name === 'plan_ingest');
    expect(plans.at(-1)?.[1]).toEqual({ options: expect.objectContaining({ fileTemplate: '{YYYYMMDD}-{seq}' }) });
    fireEvent.click(startButton());
    await waitFor(() =>
      expect(vi.mocked(invoke)).toHaveBeenCalledWith('start_ingest', { options: expect.objectContaining({ fileTemplate: '{YYYYMMDD}-{seq}' }) }),
    );
    expect(useIngestStore.getState().open).toBe(false);
    expect(useIngestStore.getState().choices.fileTemplate).toBe('{YYYYMMDD}-{seq}');
  });

  it('adds a folder picked as a second source', async () => {
    vi.mocked(services.dialog.pickFolder).mockResolvedValueOnce('/home/me/Card copy');
    await openWith();
    fireEvent.click(screen.getByTestId('ingest-add-source'));
    await waitFor(() => expect(useIngestStore.getState().sources).toEqual([card, { path: '/home/me/Card copy', label: 'Card copy' }]));
  });
});
