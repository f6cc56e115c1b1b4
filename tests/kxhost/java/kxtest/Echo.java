package kxtest;

/** Prints each argument in brackets, one per line. */
public final class Echo {
  public static void main(String[] args) {
    for (String arg : args) System.out.println("[" + arg + "]");
    System.out.println(args.length + " arguments");
  }
}
