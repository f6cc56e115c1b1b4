package kxtest;

/** Prints a line, then throws. */
public final class Thrower {
  public static void main(String[] args) {
    System.out.println("before the exception");
    throw new IllegalStateException("boom: " + String.join(",", args));
  }
}
