package kxtest;

/** A class whose static initialisation fails. */
public final class BadInit {
  static final int VALUE = Integer.parseInt("not a number");

  public static void main(String[] args) {
    System.out.println(VALUE);
  }
}
