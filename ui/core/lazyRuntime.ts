/**
 * Holds an engine's runtime, loaded on first use and shared by every caller until reset.
 * A failed load is forgotten so that the next load tries again.
 */
export class LazyRuntime<T> {
  readonly loader: () => Promise<T>;
  loading: Promise<T> | undefined;

  constructor(loader: () => Promise<T>) {
    this.loader = loader;
  }

  load(): Promise<T> {
    if (!this.loading) {
      const loading = Promise.resolve()
        .then(() => this.loader())
        .catch((failure: unknown) => {
          // Only forget our own load: a reset may already have started a newer one.
          if (this.loading === loading) this.loading = undefined;
          throw failure;
        });
      this.loading = loading;
    }
    return this.loading;
  }

  /** The pending or finished load, without starting one. */
  peek(): Promise<T> | undefined {
    return this.loading;
  }

  /** Forgets the load; one in progress runs on but is no longer shared. */
  reset(): void {
    this.loading = undefined;
  }
}
