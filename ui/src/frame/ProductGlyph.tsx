// The product glyph: a kestrel's wing over a controller's face buttons.
export function ProductGlyph({ size = 28, className }: { size?: number; className?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true" className={className}>
      <path d="M3 19c4-9 11-13 26-14-5 3-8 6-10 10 3-1 6-1 9 0-6 2-10 5-13 10-2-4-6-6-12-6z" fill="currentColor" />
      <circle cx="8" cy="26" r="2" fill="currentColor" opacity="0.7" />
    </svg>
  );
}
