// What the back end's image analysis answers: one photo's measures and a
// folder's bursts and brackets.

/** The analysis of one photo's preview (decoded at 1/8 of its size). */
export interface PhotoAnalysis {
  assetId: string;
  /** Why the preview could not be analysed; the measures are null then. */
  error: string | null;
  /** The 64-bit difference hash as 16 hex digits. */
  hash: string | null;
  sharpness: {
    columns: number;
    rows: number;
    /** Variance of the Laplacian per tile, row by row, normalised for exposure. */
    tiles: number[];
    /** The best tile, under the focus area when there is one. */
    best: number;
    /** 0–100: the best tile against the folder's sharpest photo. */
    score: number;
  } | null;
  /** Pixel counts per value 0–255. */
  histogram: { luma: number[]; red: number[]; green: number[]; blue: number[] } | null;
  /** Shares of the pixels, 0–1. */
  clippedHighlights: number | null;
  clippedShadows: number | null;
  /** The camera's AF point or focus area in shares of the picture; the score then uses the tiles under it. */
  focusArea: { left: number; top: number; width: number; height: number } | null;
}

/** A burst (similar frames within the gap) or an exposure bracket. */
export interface PhotoGroup {
  kind: 'burst' | 'bracket';
  /** In list order; both files of a RAW+JPEG pair. */
  assetIds: string[];
  /** Shots, a RAW+JPEG pair counted once. */
  frames: number;
  sharpestId: string | null;
  /** 0–100 against the group's sharpest frame. */
  scores: Record<string, number>;
}
