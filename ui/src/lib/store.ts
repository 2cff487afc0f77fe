import { useCallback, useSyncExternalStore } from "react";

// A value outside React that components read through selectors: a component
// re-renders only when what it selects changes, and setting a value equal to
// the current one (by `same`) notifies nobody. The polling loops write here
// 60 times a second; an unchanged record must cost no render.
//
//   const engine = createStore(DEFAULT_ENGINE);
//   const enabled = useStore(engine, (copy) => copy.state.enabled);
export interface ValueStore<T> {
  get(): T;
  set(next: T): void;
  update(change: (current: T) => T): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<T>(initial: T, same: (a: T, b: T) => boolean = Object.is): ValueStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  const store: ValueStore<T> = {
    get: () => value,
    set(next) {
      if (same(value, next)) return;
      value = next;
      for (const listener of Array.from(listeners)) listener();
    },
    update(change) {
      store.set(change(value));
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return store;
}

// Selects a part of a store's value. The selector must return a value that
// stays identical while its inputs do (a field, a primitive), not a new object.
export function useStore<T, S>(store: ValueStore<T>, select: (value: T) => S): S {
  const snapshot = useCallback(() => select(store.get()), [store, select]);
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}

export const identity = <T>(value: T): T => value;
