package kxtest;

import java.util.ArrayList;
import java.util.List;

/** Keeps allocating until the heap is full. */
public final class Hog {
  public static void main(String[] args) {
    List<long[]> kept = new ArrayList<>();
    for (;;) kept.add(new long[1 << 20]);
  }
}
